// The storefront of index.html: catalogue, search, item pages, basket,
// account and checkout, one view at a time, chosen by the address's
// fragment: #/category/<name>, #/item/<id>, #/search/<words>, #/basket,
// #/account; anything else is the start page with the categories.

import { loadConfig } from './config.js';
import { openCatalogue } from './catalogue.js';
import {
  addToBasket, basketTotal, cents, emptyBasket, lineTitle, money, readBasket, setQuantity,
} from './basket.js';
import { DETAILS, currentCustomer, logIn, logOut, signUp, updateDetails } from './account.js';
import { checkOut } from './checkout.js';
import { listOrders } from './orders.js';
import { formValues, h, notice, show } from './dom.js';

const view = document.getElementById('view');
const categoryNav = document.getElementById('categories');
const basketLink = document.getElementById('basket-link');
let settings = null;
let catalogue = null;

function price(amount) {
  return `${money(cents(amount))} ${settings.CURRENCY || ''}`.trim();
}

function refreshBasketLink() {
  const count = readBasket().reduce((sum, line) => sum + line.qty, 0);
  basketLink.textContent = `Basket (${count})`;
}

function link(hash, text) {
  return h('a', { href: hash }, text);
}

function itemHash(item) {
  return `#/item/${encodeURIComponent(item.id)}`;
}

function orderForm(item) {
  const options = item.options;
  const select = options.length > 1
    ? h('select', { name: 'option', 'aria-label': `Choice for ${item.name}` },
      options.map((option, i) => h('option', { value: i }, `${option.label}: ${price(option.price)}`)))
    : null;
  const quantity = h('input', { type: 'number', name: 'qty', min: 1, max: 999, value: 1, 'aria-label': `Quantity of ${item.name}` });
  const status = h('span', { class: 'added', role: 'status' });
  const form = h('form', {
    class: 'add',
    onsubmit: (event) => {
      event.preventDefault();
      const qty = Math.floor(Number(quantity.value));
      if (!(qty >= 1 && qty <= 999)) { status.textContent = 'Please give a quantity from 1 to 999.'; return; }
      addToBasket(item, options[select ? Number(select.value) : 0], qty);
      refreshBasketLink();
      status.textContent = `${qty} added to the basket.`;
    },
  }, select, options.length === 1 ? h('span', { class: 'price' }, price(options[0].price)) : null,
  quantity, h('button', { type: 'submit', 'aria-label': `Add ${item.name} to basket` }, 'Add to basket'), status);
  return options.length ? form : h('p', {}, 'Not for sale at the moment.');
}

function itemCard(item) {
  return h('article', { class: 'item' },
    h('h3', {}, link(itemHash(item), item.name)),
    item.line ? h('p', { class: 'line' }, item.line) : null,
    orderForm(item));
}

function itemList(title, items) {
  return [h('h2', {}, title),
    items.length ? h('div', { class: 'items' }, items.map(itemCard)) : notice('info', 'No items found.')];
}

async function startPage() {
  const answer = await catalogue.categories();
  if (!answer.ok) return show(view, h('h2', {}, 'Welcome'), notice('error', answer.message));
  show(view, h('h2', {}, 'Welcome'), h('p', {}, 'Choose a category:'),
    h('ul', { class: 'category-list' }, answer.categories.map((name) =>
      h('li', {}, link(`#/category/${encodeURIComponent(name)}`, name || '(other)')))));
}

async function categoryPage(name) {
  const answer = await catalogue.category(name);
  show(view, answer.ok ? itemList(name || '(other)', answer.items) : [h('h2', {}, name), notice('error', answer.message)]);
}

async function searchPage(text) {
  const answer = await catalogue.search(text);
  const title = `Search: ${text}`;
  show(view, answer.ok ? itemList(title, answer.items) : [h('h2', {}, title), notice('error', answer.message)]);
}

async function itemPage(id) {
  const answer = await catalogue.item(id);
  if (!answer.ok) return show(view, notice('error', answer.message));
  const item = answer.item;
  if (!item) return show(view, notice('error', `There is no item "${id}".`));
  // The HTML description is the merchant's own markup; nothing else is.
  const description = h('div', { class: 'description' });
  description.innerHTML = item.desc;
  show(view, h('article', { class: 'item-page' },
    h('p', { class: 'crumbs' }, link(`#/category/${encodeURIComponent(item.category)}`, item.category)),
    h('h2', {}, item.name), h('p', { class: 'id' }, `Item number ${item.id}`),
    item.line ? h('p', { class: 'line' }, item.line) : null, description,
    item.tax > 0 ? h('p', { class: 'tax' }, `Prices include ${item.tax} % VAT.`) : null,
    orderForm(item)));
}

function field(name, label, value = '', type = 'text', extra = {}) {
  return h('label', {}, h('span', {}, label), h('input', { name, type, value, ...extra }));
}

function credentialFields() {
  return [field('userid', 'User name', '', 'text', { maxlength: 20, required: true, autocomplete: 'username' }),
    field('password', 'Password', '', 'password', { maxlength: 20, required: true })];
}

function detailFields(details = {}) {
  return DETAILS.map(([name, label]) => field(name, label, details[name] || ''));
}

function busyForm(form, handler) {
  const status = h('div', { class: 'form-status' });
  form.append(status);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const button = form.querySelector('button[type=submit]');
    button.disabled = true;
    show(status, notice('info', 'One moment…'));
    const message = await handler(formValues(form));
    button.disabled = false;
    show(status, message);
  });
  return form;
}

function orderTable(orders) {
  if (!orders.length) return notice('info', 'No orders yet.');
  return h('div', {}, orders.map((order) => h('section', { class: 'order' },
    h('h4', {}, order.number === null ? 'Order' : `Order ${order.number}`), h('p', {}, order.text),
    h('ul', {}, order.items.map((item) => h('li', {}, `${item.qty} × ${item.title} (${item.id}) at ${price(item.price)}`))))));
}

async function accountPage() {
  const customer = currentCustomer();
  if (!customer) {
    const login = busyForm(h('form', { 'aria-label': 'Log in' }, h('h3', {}, 'Log in'), credentialFields(),
      h('button', { type: 'submit' }, 'Log in')), async (values) => {
      const answer = await logIn(settings, values.userid, values.password);
      if (answer.ok) { route(); return null; }
      return notice('error', answer.message);
    });
    const signup = busyForm(h('form', { 'aria-label': 'Sign up' }, h('h3', {}, 'New customer'), credentialFields(),
      detailFields(), h('button', { type: 'submit' }, 'Sign up')), async (values) => {
      const answer = await signUp(settings, values.userid, values.password, values);
      if (answer.ok) { route(); return null; }
      return notice('error', answer.message);
    });
    return show(view, h('h2', {}, 'Your account'), h('div', { class: 'columns' }, login, signup));
  }
  const details = busyForm(h('form', { 'aria-label': 'Your details' }, h('h3', {}, 'Your details'),
    detailFields(customer.details), h('button', { type: 'submit' }, 'Save details')), async (values) => {
    const answer = await updateDetails(settings, currentCustomer(), values);
    return answer.ok ? notice('info', 'Your details are saved.') : notice('error', answer.message);
  });
  const orders = h('div', { class: 'orders' }, notice('info', 'Loading your orders…'));
  show(view, h('h2', {}, `Your account: ${customer.userid}`),
    h('p', { class: 'greeting' }, `Logged in as ${customer.details.name || customer.userid}.`),
    h('button', { type: 'button', onclick: () => { logOut(); route(); } }, 'Log out'),
    details, h('h3', {}, 'Your orders'), orders);
  const answer = await listOrders(settings, customer.userid);
  show(orders, answer.ok ? orderTable(answer.orders) : notice('error', answer.message));
}

function basketTable(lines) {
  return h('table', { class: 'basket' },
    h('thead', {}, h('tr', {}, h('th', {}, 'Item'), h('th', {}, 'Quantity'), h('th', {}, 'Price'), h('th', {}, 'Amount'))),
    h('tbody', {}, lines.map((line, i) => h('tr', {},
      h('td', {}, lineTitle(line)),
      h('td', {}, h('input', {
        type: 'number', min: 0, max: 999, value: line.qty, 'aria-label': `Quantity of ${lineTitle(line)}`,
        onchange: (event) => { setQuantity(i, Math.floor(Number(event.target.value)) || 0); refreshBasketLink(); basketPage(); },
      })),
      h('td', { class: 'number' }, price(line.price)),
      h('td', { class: 'number' }, money(cents(line.price) * line.qty))))),
    h('tfoot', {}, h('tr', {}, h('th', { colspan: 3 }, 'Total'),
      h('td', { class: 'number total' }, `${money(basketTotal(lines))} ${settings.CURRENCY || ''}`.trim()))));
}

function basketPage() {
  const lines = readBasket();
  if (!lines.length) return show(view, h('h2', {}, 'Basket'), notice('info', 'Your basket is empty.'));
  const customer = currentCustomer();
  const checkout = customer
    ? busyForm(h('form', { 'aria-label': 'Check out' }, h('h3', {}, 'Pay and order'),
      field('holder', 'Name on the card', customer.details.name || '', 'text', { required: true }),
      field('number', 'Card number', '', 'text', { required: true, inputmode: 'numeric', autocomplete: 'cc-number' }),
      field('expiry', 'Valid until (MM/YY)', '', 'text', { required: true }),
      h('button', { type: 'submit' }, 'Place order')), async (values) => {
      const answer = await checkOut(settings, currentCustomer(), readBasket(), values);
      if (!answer.ok) return notice('error', answer.message);
      emptyBasket();
      refreshBasketLink();
      show(view, h('h2', {}, 'Thank you'),
        notice('info', `Your order number is ${answer.number}.`),
        answer.message ? notice('error', answer.message) : null,
        h('p', {}, link('#/account', 'See your orders')));
      return null;
    })
    : h('p', {}, 'To order, please ', link('#/account', 'log in or sign up'), '.');
  show(view, h('h2', {}, 'Basket'), basketTable(lines), checkout);
}

async function route() {
  refreshBasketLink();
  const [, page, argument] = /^#\/([a-z]+)\/?(.*)$/.exec(location.hash) || [];
  const value = argument === undefined ? '' : decodeURIComponent(argument);
  if (page === 'category') return categoryPage(value);
  if (page === 'item') return itemPage(value);
  if (page === 'search') return searchPage(value);
  if (page === 'basket') return basketPage();
  if (page === 'account') return accountPage();
  return startPage();
}

async function showCategoryNav() {
  const answer = await catalogue.categories();
  show(categoryNav, answer.ok
    ? h('ul', {}, answer.categories.map((name) => h('li', {}, link(`#/category/${encodeURIComponent(name)}`, name || '(other)'))))
    : null);
}

async function start() {
  const loaded = await loadConfig();
  if (!loaded.ok) return show(view, notice('error', loaded.message));
  settings = loaded.settings;
  if (settings.SHOP_NAME) {
    document.getElementById('shop-name').textContent = settings.SHOP_NAME;
    document.title = settings.SHOP_NAME;
  }
  catalogue = openCatalogue(settings);
  document.getElementById('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const words = formValues(event.target).words.trim();
    if (words) location.hash = `#/search/${encodeURIComponent(words)}`;
  });
  window.addEventListener('hashchange', route);
  await Promise.all([showCategoryNav(), route()]);
}

refreshBasketLink();
start();
