// Orders as this storefront stores them, and as people read them.
//
// The order text (NEWORDER puts "no=<number>|" in front) is "name=value"
// fields joined by "|": ref (the checkout's own reference, which finds the
// order again after a lost answer), date (ISO 8601, UTC), total, currency,
// card (last four digits), status. Older orders may hold other fields or
// none; they are shown as they stand.
//
// The order's lines: "<id>|<quantity>|<price>|<title>" for an item, and
// "@<name>=<value>" for the delivery details the customer gave with the
// order (name, email, phone, address, zip, city, country).
// The listings of USERORDERS and ALLORDERS give, per order, the user id,
// the text, the lines and an empty line.

import { send } from './protocol.js';
import { lineTitle, money, cents } from './basket.js';

export const DELIVERY_FIELDS = ['name', 'email', 'phone', 'address', 'zip', 'city', 'country'];

export const STATUSES = [
  ['new', 'New'], ['paid', 'Paid'], ['shipped', 'Shipped'], ['delivered', 'Delivered'], ['cancelled', 'Cancelled'],
];

export function statusWords(status) {
  const known = STATUSES.find(([name]) => name === status);
  return known ? known[1] : status || 'Unknown';
}

// A field value never holds the separator.
function fieldValue(value) {
  return String(value ?? '').replace(/[|\r\n]/g, ' ');
}

export function orderText(fields) {
  return Object.entries(fields).map(([name, value]) => `${name}=${fieldValue(value)}`).join('|');
}

export function parseOrderText(text) {
  const fields = {};
  for (const part of text.split('|')) {
    const equals = part.indexOf('=');
    if (equals > 0) fields[part.slice(0, equals)] = part.slice(equals + 1);
  }
  return fields;
}

// The text with one field set to a new value (added when missing).
export function withField(text, name, value) {
  const parts = text === '' ? [] : text.split('|');
  const at = parts.findIndex((part) => part.startsWith(`${name}=`));
  const field = `${name}=${fieldValue(value)}`;
  if (at >= 0) parts[at] = field;
  else parts.push(field);
  return parts.join('|');
}

export function itemLine(line) {
  return [line.id, line.qty, money(cents(line.price)), lineTitle(line)].join('|');
}

export function deliveryLines(details) {
  return DELIVERY_FIELDS.filter((name) => details[name]).map((name) => `@${name}=${fieldValue(details[name])}`);
}

function parseItem(text) {
  const [id, qty, price, ...title] = text.split('|');
  return { id, qty: Number(qty), price: Number(price), title: title.join('|') };
}

function addLine(order, line) {
  const detail = /^@([a-z]+)=(.*)$/.exec(line);
  if (detail && DELIVERY_FIELDS.includes(detail[1])) order.delivery[detail[1]] = detail[2];
  else order.items.push(parseItem(line));
}

export function parseOrders(lines) {
  const orders = [];
  let order = null;
  for (const line of lines) {
    if (order === null) {
      order = { userid: line, number: null, text: null, fields: {}, items: [], delivery: {} };
    } else if (order.text === null) {
      const match = /^no=(\d+)\|?(.*)$/.exec(line);
      order.number = match ? Number(match[1]) : null;
      order.text = match ? match[2] : line;
      order.fields = parseOrderText(order.text);
    } else if (line === '') {
      orders.push(order);
      order = null;
    } else {
      addLine(order, line);
    }
  }
  if (order) orders.push(order);
  return orders;
}

export async function listOrders(settings, userid) {
  const answer = userid === undefined
    ? await send(settings, 'ALLORDERS', [])
    : await send(settings, 'USERORDERS', [userid]);
  return answer.ok ? { ok: true, orders: parseOrders(answer.lines.slice(1)) } : answer;
}

// The order number as customers and the merchant see it: the shop's
// ORDER_PREFIX and six digits (the shop program numbers from 0).
export function orderReference(settings, number) {
  return `${settings.ORDER_PREFIX || ''}${String(number).padStart(6, '0')}`;
}

// An order's date in the reader's own words, or null without one.
export function dateWords(iso) {
  const date = new Date(iso);
  if (!iso || Number.isNaN(date.getTime())) return null;
  return date.toLocaleString('en-GB', { dateStyle: 'long', timeStyle: 'short' });
}
