// The two mails of an order, each one MAIL request laid out by a template
// of the shop's own: the merchant's (MAIL_TEMPLATE to MAIL_TO, plain or
// encrypted as MAIL_TYPE says) and the customer's confirmation
// (MAIL_CONFIRMATION_TEMPLATE to the customer's address, plain; none when
// that setting is empty). The text is UTF-8 and says so; a subject with
// other than ASCII characters is written as RFC 2047 encoded words.
//
// An order here is what the checkout keeps: {number, placed (ISO 8601),
// userid, details, lines, total (cents), card (last four digits)}.

import { send } from './protocol.js';
import { cents, lineTitle, money } from './basket.js';
import { orderReference } from './orders.js';

const CONTENT_TYPE = 'text/plain; charset=UTF-8';

// An encoded word holds at most 75 characters: 45 bytes of text at most.
export function headerText(text) {
  if (/^[\x20-\x7e]*$/.test(text)) return text;
  const words = [];
  let chunk = [];
  const flush = () => {
    words.push(`=?UTF-8?B?${base64(chunk)}?=`);
    chunk = [];
  };
  for (const character of text) {
    const bytes = [...new TextEncoder().encode(character)];
    if (chunk.length + bytes.length > 45) flush();
    chunk.push(...bytes);
  }
  if (chunk.length) flush();
  return words.join(' ');
}

function base64(bytes) {
  return btoa(String.fromCharCode(...bytes));
}

function twoDigits(number) {
  return String(number).padStart(2, '0');
}

// "2025-03-01 14:05 (UTC+01:00)": the customer's own clock, with its offset.
export function mailDate(date) {
  const offset = -date.getTimezoneOffset();
  const sign = offset < 0 ? '-' : '+';
  const zone = `UTC${sign}${twoDigits(Math.floor(Math.abs(offset) / 60))}:${twoDigits(Math.abs(offset) % 60)}`;
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())} ` +
    `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())} (${zone})`;
}

// The template's values, as name and value lines.
export function mailValues(settings, order) {
  const d = order.details;
  const values = [
    ['orderno', orderReference(settings, order.number)], ['shop', settings.SHOP_NAME || ''],
    ['shopmail', settings.MAIL_FROM || ''], ['date', mailDate(new Date(order.placed))],
    ['userid', order.userid], ['customer', d.name || ''], ['email', d.email || ''], ['phone', d.phone || '-'],
    ['address', d.address || ''], ['zip', d.zip || ''], ['city', d.city || ''], ['country', d.country || ''],
    ['total', money(order.total)], ['currency', settings.CURRENCY || ''],
    ['card', order.card],
  ];
  order.lines.forEach((line, i) => {
    values.push([`qty${i}`, String(line.qty)], [`item${i}`, lineTitle(line)],
      [`price${i}`, money(cents(line.price))], [`amount${i}`, money(cents(line.price) * line.qty)]);
  });
  return values.flat();
}

async function fetchTemplate(path) {
  try {
    const response = await fetch(path, { cache: 'no-store' });
    if (!response.ok) return null;
    return (await response.text()).replace(/\r/g, '').replace(/\n$/, '').split('\n');
  } catch {
    return null;
  }
}

// Answers that no later try would change.
const FINAL_REFUSAL = /^(SMTP server|Recipient) not allowed|^Unknown mail type|^Mail text is longer|Response: 5/;

// Which mails an order has: kind -> {recipient, template, subject, type}.
export function orderMails(settings, order) {
  const reference = orderReference(settings, order.number);
  const shop = settings.SHOP_NAME ? `${settings.SHOP_NAME}: ` : '';
  const mails = {
    merchant: {
      recipient: settings.MAIL_TO || '', template: settings.MAIL_TEMPLATE || 'mail/order.txt',
      subject: `${shop}${settings.MAIL_SUBJECT || 'New order'} ${reference}`, type: settings.MAIL_TYPE || 'plain',
    },
  };
  if (settings.MAIL_CONFIRMATION_TEMPLATE)
    mails.customer = {
      recipient: order.details.email || '', template: settings.MAIL_CONFIRMATION_TEMPLATE,
      subject: `${shop}${settings.MAIL_CONFIRMATION_SUBJECT || 'Your order'} ${reference}`, type: 'plain',
    };
  return mails;
}

// Sends one mail of the order. Resolves to {ok} or {ok: false, final,
// message, answer}: `final` when trying again would not help, `answer` the
// shop's own first line.
export async function sendOrderMail(settings, order, mail) {
  const template = await fetchTemplate(mail.template);
  if (!template) return { ok: false, final: false, message: 'The mail template could not be read.' };
  const answer = await send(settings, 'MAIL', [
    mail.type, settings.MAIL_SERVER || '', CONTENT_TYPE, mail.recipient, headerText(mail.subject),
    settings.MAIL_FROM || '', mail.type === 'pgp' ? settings.MAIL_KEY_USER || '' : '',
    ...mailValues(settings, order), '', ...template], { endMark: true });
  if (answer.ok) return { ok: true };
  const first = answer.lines[0] || '';
  return { ok: false, final: FINAL_REFUSAL.test(first), message: answer.message, answer: first };
}
