// Checkout that never loses or doubles an order: not on a reload, a closed
// window, a broken connection, a repeated click or a second window.
//
// Before NEWORDER is sent, the checkout is written down in this browser
// (localStorage, under this shop's own key) with a reference of its own,
// which goes into the order text. When NEWORDER answers, the order is
// stored: its lines leave the basket at once, and its mails wait in the
// record until each is sent or finally refused. When the answer is lost,
// the shop's next page (or the next "Place order") asks the shop for the
// customer's orders and finds the order by its reference, or learns that it
// never arrived; a checkout placed again with the same basket keeps its
// reference, so it is looked for before it is sent again.
//
// One checkout at a time: the work runs under a lock shared by the shop's
// windows (a Web Lock; browsers offer them on secure pages, which includes
// every page of 127.0.0.1).
//
// The record: [{ref, state, number, userid, details, lines, total, card,
// placed, mails: {kind: 'pending' | 'sent' | message}}], state "sending"
// (NEWORDER sent, no answer yet), "unsure" (answer lost and the order not
// found) or "stored".
//
// Outcomes: {kind: 'stored', order}, {kind: 'changed'} (the basket is no
// longer the one on the screen), {kind: 'busy'} (another checkout runs),
// {kind: 'refused', message} and {kind: 'unsure', message}: nothing stored.

import { send } from './protocol.js';
import { basketTotal, readBasket, removeOrdered, sameLines } from './basket.js';
import { checkCardNumber, checkDetails, checkExpiry } from './checks.js';
import { deliveryLines, itemLine, listOrders, orderText } from './orders.js';
import { orderMails, sendOrderMail } from './order-mail.js';

function shopKey(name) {
  return `tradewell-${name}:` + location.pathname.replace(/[^/]*$/, '');
}

function readRecords() {
  try {
    const records = JSON.parse(localStorage.getItem(shopKey('checkout')) || '[]');
    return Array.isArray(records) ? records : [];
  } catch {
    return [];
  }
}

function writeRecords(records) {
  if (records.length) localStorage.setItem(shopKey('checkout'), JSON.stringify(records));
  else localStorage.removeItem(shopKey('checkout'));
}

function saveRecord(record) {
  writeRecords([...readRecords().filter((kept) => kept.ref !== record.ref), record]);
}

function dropRecord(record) {
  writeRecords(readRecords().filter((kept) => kept.ref !== record.ref));
}

// The order a customer last stored in this browser, for the page that thanks.
export function lastOrder() {
  try {
    return JSON.parse(localStorage.getItem(shopKey('last-order')) || 'null');
  } catch {
    return null;
  }
}

// Only what that page shows: no address stays behind in the browser.
function setLastOrder(record) {
  const { number, total, mails } = record;
  localStorage.setItem(shopKey('last-order'), JSON.stringify({ number, total, mails, email: record.details.email }));
}

const BUSY = { kind: 'busy' };

function exclusively(work, { wait }) {
  if (!navigator.locks) return work();
  return navigator.locks.request(shopKey('checkout'), { ifAvailable: !wait }, (lock) => (lock ? work() : BUSY));
}

function newReference() {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return [...bytes].map((byte) => 'abcdefghijkmnpqrstuvwxyz23456789'[byte % 32]).join('');
}

// The number under which the shop keeps the checkout's order, null when it
// has none, undefined when the shop cannot tell right now.
async function storedNumber(settings, record) {
  const answer = await listOrders(settings, record.userid);
  if (!answer.ok) return undefined;
  const order = answer.orders.find((listed) => listed.fields.ref === record.ref && listed.number !== null);
  return order ? order.number : null;
}

// Sends the mails still pending; a merchant's mail that failed for a
// passing reason stays pending, to be sent from the shop's next page.
async function sendMails(settings, record) {
  const mails = orderMails(settings, record);
  for (const [kind, state] of Object.entries(record.mails)) {
    if (state !== 'pending') continue;
    const mail = mails[kind];
    const result = mail ? await sendOrderMail(settings, record, mail) : { ok: false, final: true, message: '' };
    if (result.ok) record.mails[kind] = 'sent';
    else if (result.final || kind !== 'merchant') record.mails[kind] = { failed: result.message, answer: result.answer };
    else record.mails[kind] = 'pending';
    saveRecord(record);
  }
  if (!Object.values(record.mails).includes('pending')) dropRecord(record);
  setLastOrder(record);
  return { kind: 'stored', order: record };
}

// From NEWORDER's answer (or the order found again) on, the order is stored.
function stored(settings, record, number) {
  record.state = 'stored';
  record.number = number;
  record.mails = Object.fromEntries(Object.keys(orderMails(settings, record)).map((kind) => [kind, 'pending']));
  saveRecord(record);
  removeOrdered(record.lines);
  return sendMails(settings, record);
}

const UNSURE = 'Your order did not reach the shop: the connection broke before it answered, and it has no order ' +
  'of this basket. Your basket is as it was; please place the order again.';

// Looks for a checkout whose answer was lost; resolves to an outcome, or to
// null when the order is not stored (the record then says "unsure").
async function settle(settings, record) {
  const number = await storedNumber(settings, record);
  if (number === undefined) return { kind: 'refused', message: 'The shop cannot be reached right now. Please try again later.' };
  if (number !== null) return stored(settings, record, number);
  record.state = 'unsure';
  saveRecord(record);
  return null;
}

// The checkout's problems before anything is sent, in one sentence each.
function checkoutProblems(customer, card) {
  const problems = checkDetails(customer.details);
  if (problems.length) return ['Before ordering, please complete your details:', ...problems];
  return [String(card.holder ?? '').trim() ? null : 'Please give the name on the card.',
    checkCardNumber(card.number), checkExpiry(card.expiry)].filter(Boolean);
}

// Places the basket `shown` (the lines on the customer's screen) as an order.
export function placeOrder(settings, customer, shown, card) {
  return exclusively(async () => {
    if (!sameLines(readBasket(), shown)) return { kind: 'changed' };
    const problems = checkoutProblems(customer, card);
    if (problems.length) return { kind: 'refused', message: problems.join(' ') };

    let reference = newReference();
    const earlier = readRecords().find((record) => record.state !== 'stored');
    if (earlier) {
      const outcome = await settle(settings, earlier);
      if (outcome) return outcome;
      if (earlier.userid === customer.userid && sameLines(earlier.lines, shown)) reference = earlier.ref;
      dropRecord(earlier);
    }

    const total = basketTotal(shown);
    const d = customer.details;
    const cardCheck = await send(settings, 'VALIDATE_SIMPLE', [
      (total / 100).toFixed(2), card.number, card.holder || '', d.address || '', d.city || '', '', d.zip || '',
      d.country || '', card.expiry]);
    if (!cardCheck.ok) return { kind: 'refused', message: cardCheck.message };

    const digits = card.number.replace(/\D/g, '');
    const record = {
      ref: reference, state: 'sending', number: null, userid: customer.userid, details: { ...d },
      lines: shown, total, card: digits.slice(-4), placed: new Date().toISOString(), mails: {},
    };
    saveRecord(record);
    const text = orderText({
      ref: record.ref, date: record.placed, total: (total / 100).toFixed(2), currency: settings.CURRENCY || '',
      card: record.card, status: 'new',
    });
    const itemLines = [...shown.map(itemLine), ...deliveryLines(d)];
    const order = await send(settings, 'NEWORDER', [customer.userid, text, String(itemLines.length), ...itemLines]);
    const number = Number(order.lines[1]);
    if (order.ok && Number.isInteger(number) && number >= 0) return stored(settings, record, number);
    if (!order.ok && order.lines.length) {
      dropRecord(record);
      return { kind: 'refused', message: order.message };
    }
    return (await settle(settings, record)) || { kind: 'unsure', message: UNSURE };
  }, { wait: false });
}

// A lost NEWORDER may still arrive for a while; after that it never will.
const FORGET_UNSURE_AFTER_MS = 60 * 60 * 1000;

// What a page of the shop does first: finishes what an earlier page left
// (an order whose answer was lost, mails not sent yet). Resolves to the
// outcome of the last checkout it settled, or null.
export function resumeCheckout(settings) {
  return exclusively(async () => {
    let outcome = null;
    for (const record of readRecords()) {
      if (record.state === 'stored') outcome = await sendMails(settings, record);
      else if (Date.now() - Date.parse(record.placed) > FORGET_UNSURE_AFTER_MS) dropRecord(record);
      else outcome = (await settle(settings, record)) || { kind: 'unsure', message: UNSURE };
    }
    return outcome;
  }, { wait: true });
}

// A checkout of this basket that the shop has not confirmed, if any.
export function unsureCheckout() {
  return readRecords().find((record) => record.state === 'unsure') || null;
}
