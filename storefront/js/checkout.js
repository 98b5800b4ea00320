// Checkout: the card number is checked (VALIDATE_SIMPLE), the order stored
// (NEWORDER) and the order mail sent to the merchant (MAIL) with the shop's
// own template, MAIL_TEMPLATE, plain or encrypted as MAIL_TYPE says.
// checkOut() resolves to {ok, number, message}; when the order is stored but
// the mail fails, ok is true and `message` says so.

import { send } from './protocol.js';
import { basketTotal, cents, lineTitle, money } from './basket.js';
import { itemLine } from './orders.js';

async function fetchTemplate(settings) {
  try {
    const response = await fetch(settings.MAIL_TEMPLATE, { cache: 'no-store' });
    if (!response.ok) return null;
    return (await response.text()).replace(/\r/g, '').replace(/\n$/, '').split('\n');
  } catch {
    return null;
  }
}

// The template's values: name line, value line, ...; "&" marks a number.
function mailValues(customer, number, lines, total) {
  const d = customer.details;
  const values = [
    ['orderno', String(number)], ['userid', customer.userid], ['customer', d.name || ''],
    ['email', d.email || ''], ['address', d.address || ''], ['zip', d.zip || ''],
    ['city', d.city || ''], ['country', d.country || ''],
    ['total', money(total)], ['&total', money(total)],
  ];
  lines.forEach((line, i) => {
    values.push([`qty${i}`, String(line.qty)], [`item${i}`, lineTitle(line)],
      [`price${i}`, money(cents(line.price))], [`amount${i}`, money(cents(line.price) * line.qty)]);
  });
  return values.flat();
}

export async function checkOut(settings, customer, lines, card) {
  const total = basketTotal(lines);
  const d = customer.details;
  const cardCheck = await send(settings, 'VALIDATE_SIMPLE', [
    money(total), card.number, card.holder, d.address || '', d.city || '', '', d.zip || '',
    d.country || '', card.expiry]);
  if (!cardCheck.ok) return cardCheck;

  const digits = card.number.replace(/\D/g, '');
  const text = `total=${money(total)} ${settings.CURRENCY || ''}|card=...${digits.slice(-4)}|status=new`;
  const order = await send(settings, 'NEWORDER',
    [customer.userid, text, String(lines.length), ...lines.map(itemLine)]);
  if (!order.ok) return order;
  const number = Number(order.lines[1]);

  const template = await fetchTemplate(settings);
  if (!template)
    return { ok: true, number, message: 'The order is stored, but the mail template could not be read.' };
  const mail = await send(settings, 'MAIL', [
    settings.MAIL_TYPE || 'plain', settings.MAIL_SERVER || '', settings.MAIL_CONTENT_TYPE || 'text/plain',
    settings.MAIL_TO || '', `${settings.MAIL_SUBJECT || 'Order'} ${number}`, settings.MAIL_FROM || '',
    settings.MAIL_KEY_USER || '', ...mailValues(customer, number, lines, total), '', ...template], { endMark: true });
  if (!mail.ok)
    return { ok: true, number, message: `The order is stored; but the merchant was not told: ${mail.message}` };
  return { ok: true, number };
}
