// The customer's account: sign up (NEWUSER), log in (LOGIN), change the
// details (UPDATE). The logged-in customer, {userid, password, details},
// lives in sessionStorage, so it ends with the browser; the shop's other
// open windows get it over a BroadcastChannel: a window without one asks
// the others when it starts, and logging in or out in one window does so
// in all. Details are the account's pairs; "email" and "name" are also the
// program's own columns.

import { send } from './protocol.js';
import { DETAIL_FIELDS, checkDetails, checkPassword, checkUserid } from './checks.js';

function key() {
  return 'tradewell-customer:' + location.pathname.replace(/[^/]*$/, '');
}

const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(key()) : null;

export function currentCustomer() {
  try {
    return JSON.parse(sessionStorage.getItem(key()) || 'null');
  } catch {
    return null;
  }
}

function remember(customer) {
  if (customer) sessionStorage.setItem(key(), JSON.stringify(customer));
  else sessionStorage.removeItem(key());
}

function announce(customer) {
  remember(customer);
  channel?.postMessage({ customer });
}

// Calls `changed` whenever another window logs in or out (or, for a window
// that starts without a customer, when another one tells of its own).
export function followLogin(changed) {
  if (!channel) return;
  channel.onmessage = ({ data }) => {
    if (data === 'ask') {
      const customer = currentCustomer();
      if (customer) channel.postMessage({ customer });
      return;
    }
    if (!data || typeof data !== 'object' || !('customer' in data)) return;
    if (JSON.stringify(data.customer) === JSON.stringify(currentCustomer())) return;
    remember(data.customer);
    changed();
  };
  if (!currentCustomer()) channel.postMessage('ask');
}

export function logOut() {
  announce(null);
}

function pairs(details) {
  return DETAIL_FIELDS.map(([name]) => `${name}=${String(details[name] ?? '').trim()}`);
}

export async function logIn(settings, userid, password) {
  const problem = (userid === '' ? 'Please give your user name.' : null) || checkPassword(password);
  if (problem) return { ok: false, message: problem };
  const answer = await send(settings, 'LOGIN', [userid, password]);
  if (!answer.ok) return answer;
  const details = {};
  for (const line of answer.lines.slice(1)) {
    if (line === 'STOP=OK') break;
    const equals = line.indexOf('=');
    if (equals > 0) details[line.slice(0, equals)] = line.slice(equals + 1);
  }
  const customer = { userid, password, details };
  announce(customer);
  return { ok: true, customer };
}

function refusal(problems) {
  return { ok: false, message: problems.join(' ') };
}

export async function signUp(settings, userid, password, details) {
  const problems = [checkUserid(userid), checkPassword(password)].filter(Boolean).concat(checkDetails(details));
  if (problems.length) return refusal(problems);
  const answer = await send(settings, 'NEWUSER', [userid, password, ...pairs(details), '']);
  return answer.ok ? logIn(settings, userid, password) : answer;
}

export async function updateDetails(settings, customer, details) {
  const problems = checkDetails(details);
  if (problems.length) return refusal(problems);
  const answer = await send(settings, 'UPDATE', [customer.userid, customer.password, ...pairs(details), '']);
  if (!answer.ok) return answer;
  const kept = Object.fromEntries(DETAIL_FIELDS.map(([name]) => [name, String(details[name] ?? '').trim()]));
  const updated = { ...customer, details: { ...customer.details, ...kept } };
  announce(updated);
  return { ok: true, customer: updated };
}
