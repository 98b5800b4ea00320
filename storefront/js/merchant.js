// The merchant's page: the administrator password (CHECKPWD, SETPWD) and
// all orders (ALLORDERS), newest first, each with its date, items, total,
// the customer's name and address, and a control for its status (UPDORDER)
// and for deleting it (DELORDER). The password is asked once and kept in
// this tab's sessionStorage. (The program itself asks no password for the
// order commands; keep this page where only the merchant can reach it.)
//
// Item lines are the customer's browser's own text, prices included: every
// line is compared with the catalogue, and one whose item or price is not
// the catalogue's is marked, as is a total that is not the sum of its lines
// and an order of the same checkout as another.

import { loadConfig } from './config.js';
import { send } from './protocol.js';
import { cents, lineTitle, money } from './basket.js';
import { openCatalogue } from './catalogue.js';
import { STATUSES, listOrders, orderReference, withField } from './orders.js';
import { orderSection, orderTitle, priceText } from './order-view.js';
import { busyForm, formValues, h, notice, show } from './dom.js';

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
  h('label', {}, h('span', {}, 'Administrator password'),
    h('input', { type: 'password', name: 'password', maxlength: 31, autocomplete: 'current-password' })),
  h('button', { type: 'submit' }, 'Enter'), status);
  show(view, form);
}

function changePasswordForm() {
  const form = h('form', { 'aria-label': 'Change password' }, h('h3', {}, 'Administrator password'),
    h('label', {}, h('span', {}, 'New password'),
      h('input', { type: 'password', name: 'fresh', maxlength: 31, autocomplete: 'new-password' })),
    h('label', {}, h('span', {}, 'New password again'),
      h('input', { type: 'password', name: 'again', maxlength: 31, autocomplete: 'new-password' })),
    h('button', { type: 'submit' }, 'Set password'));
  return busyForm(form, async (values) => {
    if (values.fresh !== values.again) return notice('error', 'The two new passwords differ.');
    if (values.fresh.length > 31) return notice('error', 'The password may have at most 31 characters.');
    const answer = await send(settings, 'SETPWD', [values.fresh, sessionStorage.getItem(PASSWORD_KEY) || '']);
    if (!answer.ok) return notice('error', answer.message);
    sessionStorage.setItem(PASSWORD_KEY, values.fresh);
    form.reset();
    return notice('info', 'The new password is set.');
  });
}

// What the catalogue says of an order line, when it differs.
function priceRemark(item, known) {
  const entry = known.get(item.id);
  if (!entry) return 'Not in the catalogue.';
  const option = entry.options.find((candidate) => lineTitle({ name: entry.name, label: candidate.label }) === item.title);
  const prices = option ? [option.price] : entry.options.map((candidate) => candidate.price);
  if (prices.some((price) => cents(price) === cents(item.price))) return null;
  return `Price differs from the catalogue: ${prices.map((price) => priceText(settings, price)).join(' or ') || 'not for sale'}.`;
}

// An order whose checkout reference another order has too: the same
// basket arrived twice (a lost answer whose request reached the shop late).
function duplicateRemark(order, orders) {
  const same = orders.filter((other) => other !== order && order.fields.ref && other.fields.ref === order.fields.ref);
  return same.length
    ? `The same checkout as order ${same.map((other) => orderReference(settings, other.number)).join(' and ')}: ` +
      'check before sending both.'
    : null;
}

function totalRemark(order) {
  if (!order.fields.total) return null;
  const sum = order.items.reduce((total, item) => total + cents(item.price) * item.qty, 0);
  const stated = Number.parseFloat(order.fields.total);
  return cents(stated) === sum ? null : `The order's total ${order.fields.total} is not the sum of its lines, ${money(sum)}.`;
}

// An order whose text lost its "no=<number>|" prefix (changed by another
// program) cannot be named in a request: it is shown, not offered for change.
function orderControls(order, refresh) {
  if (order.number === null) return [];
  const reference = orderReference(settings, order.number);
  const current = order.fields.status || 'new';
  const choices = STATUSES.some(([name]) => name === current) ? STATUSES : [[current, current], ...STATUSES];
  const statusForm = busyForm(h('form', { class: 'status' },
    h('label', {}, h('span', {}, 'Status'),
      h('select', { name: 'status', 'aria-label': `Status of order ${reference}` },
        choices.map(([name, words]) => h('option', { value: name, selected: name === current }, words)))),
    h('button', { type: 'submit', 'aria-label': `Save status of order ${reference}` }, 'Save status'),
    h('button', {
      type: 'button', class: 'danger', 'aria-label': `Delete order ${reference}`,
      onclick: async () => {
        if (!confirm(`Delete order ${reference}?`)) return;
        const answer = await send(settings, 'DELORDER', [String(order.number)]);
        if (!answer.ok) return alert(answer.message);
        refresh(`Order ${reference} is deleted.`);
      },
    }, 'Delete')), async (values) => {
    const text = withField(order.text, 'status', values.status);
    const answer = await send(settings, 'UPDORDER', [String(order.number), `no=${order.number}|${text}`]);
    if (!answer.ok) return notice('error', answer.message);
    refresh(`Order ${reference} is changed.`);
    return null;
  });
  return [statusForm];
}

async function ordersPage(message) {
  const list = h('div', { class: 'orders' }, notice('info', 'Loading the orders…'));
  show(view, h('h2', {}, "Merchant's page"),
    h('button', { type: 'button', class: 'secondary', onclick: () => { sessionStorage.removeItem(PASSWORD_KEY); passwordForm(); } }, 'Leave'),
    message ? notice('info', message) : null, h('h3', {}, 'All orders'), list, changePasswordForm());
  const answer = await listOrders(settings);
  if (!answer.ok) return show(list, notice('error', answer.message));
  if (!answer.orders.length) return show(list, notice('info', 'No orders.'));
  const ids = [...new Set(answer.orders.flatMap((order) => order.items.map((item) => item.id)))];
  const catalogue = await openCatalogue(settings).items(ids);
  const known = new Map((catalogue.ok ? catalogue.items : []).map((item) => [item.id, item]));
  show(list, catalogue.ok ? null : notice('error', `The prices could not be compared with the catalogue: ${catalogue.message}`),
    [...answer.orders].reverse().map((order) => {
      const warnings = [totalRemark(order), duplicateRemark(order, answer.orders)].filter(Boolean);
      return orderSection(settings, order, {
        heading: `${orderTitle(settings, order)} from ${order.delivery.name || order.userid} (user ${order.userid})`,
        remarks: catalogue.ok ? (item) => priceRemark(item, known) : () => null,
        extra: [warnings.map((text) => notice('error', text)), ...orderControls(order, ordersPage)],
      });
    }));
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
