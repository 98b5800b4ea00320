// Orders as the shop stores them. An order's text is "no=<number>|<text>";
// each item line is "<id>|<quantity>|<price>|<title>". The listings of
// USERORDERS and ALLORDERS give, per order, the user id, the text, the item
// lines and an empty line.

import { send } from './protocol.js';
import { lineTitle, money, cents } from './basket.js';

export function itemLine(line) {
  return [line.id, line.qty, money(cents(line.price)), lineTitle(line)].join('|');
}

function parseItem(text) {
  const [id, qty, price, ...title] = text.split('|');
  return { id, qty: Number(qty), price: Number(price), title: title.join('|') };
}

export function parseOrders(lines) {
  const orders = [];
  let order = null;
  for (const line of lines) {
    if (order === null) {
      order = { userid: line, number: null, text: null, items: [] };
    } else if (order.text === null) {
      const match = /^no=(\d+)\|?(.*)$/.exec(line);
      order.number = match ? Number(match[1]) : null;
      order.text = match ? match[2] : line;
    } else if (line === '') {
      orders.push(order);
      order = null;
    } else {
      order.items.push(parseItem(line));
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
