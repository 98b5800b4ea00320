// The basket, its checkout and the page that thanks for an order. What is
// ordered is the basket on the screen: a checkout from a basket that has
// changed meanwhile (in another window) shows the changed basket and asks
// again.

import { basketTotal, cents, lineTitle, money, readBasket, setQuantity } from './basket.js';
import { checkDetails } from './checks.js';
import { currentCustomer } from './account.js';
import { lastOrder, placeOrder, unsureCheckout } from './checkout.js';
import { busyForm, field, h, link, notice, show } from './dom.js';
import { orderReference } from './orders.js';

function basketTable(shop, lines) {
  return h('table', { class: 'basket' },
    h('thead', {}, h('tr', {}, h('th', {}, 'Item'), h('th', {}, 'Quantity'), h('th', { class: 'number' }, 'Price'),
      h('th', { class: 'number' }, 'Amount'))),
    h('tbody', {}, lines.map((line, i) => h('tr', {},
      h('td', { class: 'title' }, lineTitle(line)),
      h('td', { 'data-label': 'Quantity' }, h('input', {
        type: 'number', min: 0, max: 999, value: line.qty, inputmode: 'numeric', 'aria-label': `Quantity of ${lineTitle(line)}`,
        onchange: (event) => {
          setQuantity(i, Math.floor(Number(event.target.value)) || 0);
          shop.updateHeader();
          basketPage(shop);
        },
      })),
      h('td', { class: 'number money', 'data-label': 'Price' }, shop.price(line.price)),
      h('td', { class: 'number money', 'data-label': 'Amount' }, shop.price((cents(line.price) * line.qty) / 100))))),
    h('tfoot', {}, h('tr', {}, h('th', { colspan: 3 }, 'Total'),
      h('td', { class: 'number money total' }, shop.price(basketTotal(lines) / 100)))));
}

const CARD_FIELDS = ['holder', 'number', 'expiry'];

function deliverySummary(customer) {
  const d = customer.details;
  const problems = checkDetails(d);
  if (problems.length)
    return h('div', { class: 'notice error', role: 'alert' }, 'Before ordering, please complete your details: ',
      problems.join(' '), ' ',
      link('#/account', 'Complete your details', { class: 'action' }));
  return h('p', { class: 'deliver' }, 'We deliver to: ',
    [d.name, d.address, [d.zip, d.city].join(' '), d.country].join(', '), ' (', link('#/account', 'change'), ')');
}

function checkoutForm(shop, customer, shown, typed) {
  const form = h('form', { 'aria-label': 'Check out' }, h('h3', {}, 'Pay and order'),
    deliverySummary(customer),
    field('holder', 'Name on the card', typed.holder ?? customer.details.name ?? '', 'text',
      { required: true, autocomplete: 'cc-name', maxlength: 60 }),
    field('number', 'Card number', typed.number ?? '', 'text',
      { required: true, inputmode: 'numeric', autocomplete: 'cc-number', maxlength: 23 }),
    field('expiry', 'Valid until (MM/YY)', typed.expiry ?? '', 'text',
      { required: true, autocomplete: 'cc-exp', inputmode: 'numeric', maxlength: 7, placeholder: 'MM/YY' }),
    h('button', { type: 'submit' }, 'Place order'));
  return busyForm(form, async (values) => {
    const outcome = await placeOrder(shop.settings, currentCustomer() || customer, shown, values);
    if (outcome.kind === 'stored') {
      shop.updateHeader();
      shop.go('#/thanks');
      return null;
    }
    if (outcome.kind === 'changed') {
      basketPage(shop, {
        message: notice('error', 'Your basket was changed in another window. Please check it and place the order again.'),
        typed: values,
      });
      return null;
    }
    if (outcome.kind === 'busy') return notice('error', 'This basket is being ordered already, in this or another window. Please wait a moment.');
    return notice('error', outcome.message);
  });
}

function typedCardValues(view) {
  const form = view.querySelector('form[aria-label="Check out"]');
  if (!form) return {};
  return Object.fromEntries(CARD_FIELDS.map((name) => [name, form.elements[name].value]));
}

// A checkout in progress on this page keeps its basket; the view is drawn
// again only when none is.
export function checkoutRunning(view) {
  return Boolean(view.querySelector('form[aria-label="Check out"] button[type=submit]:disabled'));
}

export function basketPage(shop, { message = null, typed = typedCardValues(shop.view) } = {}) {
  const lines = readBasket();
  const unsure = unsureCheckout();
  const warning = unsure ? notice('error', 'Your last order did not reach the shop. Please place it again.') : null;
  if (!lines.length) return show(shop.view, h('h2', {}, 'Basket'), message, notice('info', 'Your basket is empty.'));
  const customer = currentCustomer();
  const checkout = customer
    ? checkoutForm(shop, customer, lines, typed)
    : h('p', {}, 'To order, please ', link('#/account', 'log in or sign up', { class: 'action' }), '.');
  show(shop.view, h('h2', {}, 'Basket'), message, warning, basketTable(shop, lines), checkout);
}

function mailNotices(order) {
  const notices = [];
  const merchant = order.mails.merchant;
  if (merchant === 'pending')
    notices.push(notice('error', 'The shop could not be mailed about it yet; your order is stored all the same, ' +
      "and this shop's pages send the mail the next time you open them."));
  else if (merchant && merchant !== 'sent')
    notices.push(notice('error', `Your order is stored, but the shop could not be mailed about it: ${merchant.failed} ` +
      'Please tell the shop your order number.'));
  const customer = order.mails.customer;
  const address = order.email;
  if (customer === 'sent') notices.push(notice('info', `A confirmation is on its way to ${address}.`));
  else if (customer && customer !== 'pending')
    notices.push(notice('error', /^Recipient not allowed/.test(customer.answer || '')
      ? `No confirmation mail could be sent to ${address}: this shop sends mail only to its own addresses. ` +
        'Please note your order number.'
      : `No confirmation mail could be sent to ${address}: ${customer.failed} Please note your order number.`));
  return notices;
}

export function thanksPage(shop) {
  const order = lastOrder();
  if (!order) return show(shop.view, h('h2', {}, 'Thank you'), notice('info', 'There is no recent order in this browser.'));
  show(shop.view, h('h2', {}, 'Thank you'),
    notice('info', `Your order number is ${orderReference(shop.settings, order.number)}.`),
    h('p', {}, `Total ${money(order.total)} ${shop.settings.CURRENCY || ''}`.trim()),
    mailNotices(order),
    h('p', {}, link('#/account', 'See your orders', { class: 'action' })));
}
