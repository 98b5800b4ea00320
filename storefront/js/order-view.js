// One order as people read it, for the customer's account and the
// merchant's page: its number, date, status, items and total, and where it
// goes. `extra` (nodes) follow inside the order's section.

import { cents, money } from './basket.js';
import { h } from './dom.js';
import { DELIVERY_FIELDS, dateWords, orderReference, statusWords } from './orders.js';

export function priceText(settings, amount) {
  return `${money(cents(amount))} ${settings.CURRENCY || ''}`.trim();
}

function totalText(settings, fields, items) {
  if (fields.total) return fields.currency ? `${fields.total} ${fields.currency}` : fields.total;
  const sum = items.reduce((total, item) => total + cents(item.price) * item.qty, 0);
  return priceText(settings, sum / 100);
}

function deliveryText(delivery) {
  const place = [delivery.zip, delivery.city].filter(Boolean).join(' ');
  return [delivery.name, delivery.address, place, delivery.country].filter(Boolean).join(', ');
}

export function orderTitle(settings, order) {
  return order.number === null ? 'Order' : `Order ${orderReference(settings, order.number)}`;
}

function itemRow(settings, item, remark) {
  return h('tr', {},
    h('td', { class: 'number' }, `${item.qty} ×`),
    h('td', {}, item.title, remark ? h('span', { class: 'remark' }, remark) : null,
      h('span', { class: 'item-id' }, item.id)),
    h('td', { class: 'number money' }, priceText(settings, item.price)),
    h('td', { class: 'number money' }, priceText(settings, (cents(item.price) * item.qty) / 100)));
}

// `remarks(item)` may give a line of its own to an item (the merchant's
// page says so where a price differs from the catalogue).
export function orderSection(settings, order, { heading = orderTitle(settings, order), remarks = () => null, extra = [] } = {}) {
  const fields = order.fields;
  const date = dateWords(fields.date);
  const facts = [
    ['Placed', date || 'no date'], ['Status', statusWords(fields.status)],
    ['Total', totalText(settings, fields, order.items)],
  ];
  if (fields.card) facts.push(['Card', `ending in ${fields.card.replace(/^\.+/, '')}`]);
  const hasDelivery = DELIVERY_FIELDS.some((name) => order.delivery[name]);
  if (hasDelivery) facts.push(['Deliver to', deliveryText(order.delivery)]);
  if (order.delivery.email || order.delivery.phone)
    facts.push(['Contact', [order.delivery.email, order.delivery.phone].filter(Boolean).join(', ')]);
  return h('section', { class: 'order', 'data-order': order.number ?? '' },
    h('h4', {}, heading),
    h('dl', { class: 'facts' }, facts.map(([term, text]) => [h('dt', {}, term), h('dd', {}, text)])),
    order.items.length
      ? h('table', { class: 'lines' },
        h('thead', {}, h('tr', {}, h('th', { class: 'number' }, 'Qty'), h('th', {}, 'Item'),
          h('th', { class: 'number' }, 'Price'), h('th', { class: 'number' }, 'Amount'))),
        h('tbody', {}, order.items.map((item) => itemRow(settings, item, remarks(item)))))
      : h('p', {}, 'No items.'),
    extra);
}
