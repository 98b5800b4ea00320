// The merchant's page: the administrator password (CHECKPWD, SETPWD) and
// all orders (ALLORDERS), each of which can be changed (UPDORDER) or
// deleted (DELORDER). The password is asked once and kept in this tab's
// sessionStorage. (The program itself asks no password for the order
// commands; keep this page where only the merchant can reach it.)

import { loadConfig } from './config.js';
import { send } from './protocol.js';
import { listOrders } from './orders.js';
import { formValues, h, notice, show } from './dom.js';

const view = document.getElementById('view');
const PASSWORD_KEY = 'tradewell-merchant:' + location.pathname;
let settings = null;

function passwordForm() {
  const status = h('div', { class: 'form-status' });
  const form = h('form', {
    'aria-label': 'Merchant log in',
    onsubmit: async (event) => {
      event.preventDefault();
      const { password } = formValues(form);
      const answer = await send(settings, 'CHECKPWD', [password]);
      if (!answer.ok) return show(status, notice('error', answer.message));
      sessionStorage.setItem(PASSWORD_KEY, password);
      ordersPage();
    },
  }, h('h2', {}, "Merchant's page"),
  h('label', {}, h('span', {}, 'Administrator password'), h('input', { type: 'password', name: 'password', maxlength: 31 })),
  h('button', { type: 'submit' }, 'Enter'), status);
  show(view, form);
}

function changePasswordForm() {
  const status = h('div', { class: 'form-status' });
  const form = h('form', {
    'aria-label': 'Change password',
    onsubmit: async (event) => {
      event.preventDefault();
      const values = formValues(form);
      if (values.fresh !== values.again) return show(status, notice('error', 'The two new passwords differ.'));
      if (values.fresh.length > 31) return show(status, notice('error', 'The password may have at most 31 characters.'));
      const answer = await send(settings, 'SETPWD', [values.fresh, sessionStorage.getItem(PASSWORD_KEY) || '']);
      if (!answer.ok) return show(status, notice('error', answer.message));
      sessionStorage.setItem(PASSWORD_KEY, values.fresh);
      form.reset();
      show(status, notice('info', 'The new password is set.'));
    },
  }, h('h3', {}, 'Administrator password'),
  h('label', {}, h('span', {}, 'New password'), h('input', { type: 'password', name: 'fresh', maxlength: 31 })),
  h('label', {}, h('span', {}, 'New password again'), h('input', { type: 'password', name: 'again', maxlength: 31 })),
  h('button', { type: 'submit' }, 'Set password'), status);
  return form;
}

// An order whose text lost its "no=<number>|" prefix (changed by another
// program) cannot be named in a request: it is shown, not offered for change.
function orderSection(order, refresh) {
  if (order.number === null)
    return h('section', { class: 'order' }, h('h4', {}, `Order from ${order.userid}`), h('p', {}, order.text));
  const status = h('div', { class: 'form-status' });
  const text = h('input', { type: 'text', name: 'text', value: order.text, maxlength: 190, 'aria-label': `Text of order ${order.number}` });
  return h('section', { class: 'order', 'data-order': order.number },
    h('h4', {}, `Order ${order.number} from ${order.userid}`),
    h('ul', {}, order.items.map((item) => h('li', {}, `${item.qty} × ${item.title} (${item.id}) at ${item.price.toFixed(2)}`))),
    h('form', {
      onsubmit: async (event) => {
        event.preventDefault();
        const answer = await send(settings, 'UPDORDER', [String(order.number), `no=${order.number}|${text.value}`]);
        if (!answer.ok) return show(status, notice('error', answer.message));
        refresh(`Order ${order.number} is changed.`);
      },
    }, text, h('button', { type: 'submit' }, `Save order ${order.number}`),
    h('button', {
      type: 'button',
      onclick: async () => {
        if (!confirm(`Delete order ${order.number}?`)) return;
        const answer = await send(settings, 'DELORDER', [String(order.number)]);
        if (!answer.ok) return show(status, notice('error', answer.message));
        refresh(`Order ${order.number} is deleted.`);
      },
    }, `Delete order ${order.number}`)), status);
}

async function ordersPage(message) {
  const list = h('div', { class: 'orders' }, notice('info', 'Loading the orders…'));
  show(view, h('h2', {}, "Merchant's page"),
    h('button', { type: 'button', onclick: () => { sessionStorage.removeItem(PASSWORD_KEY); passwordForm(); } }, 'Leave'),
    message ? notice('info', message) : null, h('h3', {}, 'All orders'), list, changePasswordForm());
  const answer = await listOrders(settings);
  if (!answer.ok) return show(list, notice('error', answer.message));
  show(list, answer.orders.length ? answer.orders.map((order) => orderSection(order, ordersPage)) : notice('info', 'No orders.'));
}

async function start() {
  const loaded = await loadConfig();
  if (!loaded.ok) return show(view, notice('error', loaded.message));
  settings = loaded.settings;
  const remembered = sessionStorage.getItem(PASSWORD_KEY);
  if (remembered === null) return passwordForm();
  const answer = await send(settings, 'CHECKPWD', [remembered]);
  return answer.ok ? ordersPage() : passwordForm();
}

start();
