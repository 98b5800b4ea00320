// The customer's account: sign up (NEWUSER), log in (LOGIN), change the
// details (UPDATE). The logged-in customer lives in sessionStorage for this
// tab only: {userid, password, details}. Details are the account's pairs;
// "email" and "name" are also the program's own columns.

import { send } from './protocol.js';

export const DETAILS = [
  ['name', 'Name'], ['email', 'E-mail'], ['address', 'Street and number'],
  ['zip', 'Postal code'], ['city', 'City'], ['country', 'Country'], ['phone', 'Phone'],
];

function key() {
  return 'tradewell-customer:' + location.pathname.replace(/[^/]*$/, '');
}

export function currentCustomer() {
  try {
    return JSON.parse(sessionStorage.getItem(key()) || 'null');
  } catch {
    return null;
  }
}

export function logOut() {
  sessionStorage.removeItem(key());
}

function pairs(details) {
  return DETAILS.map(([name]) => `${name}=${details[name] ?? ''}`);
}

// User ids and passwords: 1 to 20 characters, the width the program keeps.
function checkCredentials(userid, password) {
  if (!userid || userid.length > 20) return 'The user name must have 1 to 20 characters.';
  if (!password || password.length > 20) return 'The password must have 1 to 20 characters.';
  if (/\s$/.test(password)) return 'The password may not end with a blank.';
  return null;
}

export async function logIn(settings, userid, password) {
  const problem = checkCredentials(userid, password);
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
  sessionStorage.setItem(key(), JSON.stringify(customer));
  return { ok: true, customer };
}

export async function signUp(settings, userid, password, details) {
  const problem = checkCredentials(userid, password);
  if (problem) return { ok: false, message: problem };
  const answer = await send(settings, 'NEWUSER', [userid, password, ...pairs(details), '']);
  return answer.ok ? logIn(settings, userid, password) : answer;
}

export async function updateDetails(settings, customer, details) {
  const answer = await send(settings, 'UPDATE', [customer.userid, customer.password, ...pairs(details), '']);
  if (!answer.ok) return answer;
  const updated = { ...customer, details };
  sessionStorage.setItem(key(), JSON.stringify(updated));
  return { ok: true, customer: updated };
}
