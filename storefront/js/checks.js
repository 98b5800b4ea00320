// What a customer types, checked in the page before anything is sent. Each
// check returns null when the value will do, else one sentence that says
// what to change. Lengths are counted as the shop's tables keep them, in
// bytes of UTF-8: a letter such as ü or é takes two, so nothing is cut.

function byteLength(text) {
  return new TextEncoder().encode(text).length;
}

function tooLong(label, text, limit) {
  return byteLength(text) > limit
    ? `${label} is too long: the shop keeps ${limit} characters (ü, é and the like count as two).`
    : null;
}

// User ids and passwords: the shop keeps 20 characters and drops blanks at
// the end, so neither may end (a user id neither start) with a blank.
export function checkUserid(userid) {
  if (userid.trim() === '') return 'Please choose a user name.';
  if (/^\s|\s$/.test(userid)) return 'The user name may not start or end with a blank.';
  return tooLong('The user name', userid, 20);
}

export function checkPassword(password) {
  if (password === '') return 'Please give a password.';
  if (/\s$/.test(password)) return 'The password may not end with a blank.';
  return tooLong('The password', password, 20);
}

// The customer's details: [name, label, most bytes kept, required]. Name
// and e-mail also fill the shop's own columns of 60 characters; the others
// fit one order line each with room to spare.
export const DETAIL_FIELDS = [
  ['name', 'Name', 60, true], ['email', 'E-mail', 60, true], ['address', 'Street and number', 200, true],
  ['zip', 'Postal code', 20, true], ['city', 'City', 100, true], ['country', 'Country', 100, true],
  ['phone', 'Phone', 40, false],
];

const EMAIL = /^[^\s@<>(),;:"[\]\\]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/;

// Every problem of the details, one sentence each (empty when they will do).
export function checkDetails(details) {
  const problems = [];
  for (const [name, label, limit, required] of DETAIL_FIELDS) {
    const value = String(details[name] ?? '');
    if (required && value.trim() === '') problems.push(`Please fill in: ${label}.`);
    else if (value !== '') {
      const long = tooLong(label, value, limit);
      if (long) problems.push(long);
    }
  }
  const email = String(details.email ?? '').trim();
  if (email !== '' && !EMAIL.test(email)) problems.push('The e-mail address does not look right (name@example.com).');
  return problems;
}

// Card numbers: digits, with blanks or dashes between groups; 13 to 16
// digits, as the shop's card check takes them.
export function checkCardNumber(text) {
  if (!/^[\d -]*$/.test(text.trim())) return 'The card number may hold only digits (blanks and dashes between groups are fine).';
  const digits = text.replace(/\D/g, '');
  if (digits.length < 13 || digits.length > 16) return 'The card number must have 13 to 16 digits.';
  if (/^0+$/.test(digits)) return 'The card number is not valid. Please check it.';
  return null;
}

// The expiry date MM/YY (or MM/YYYY): a card is valid to the end of that
// month. `now` is the moment to compare with.
export function checkExpiry(text, now = new Date()) {
  const match = /^\s*(\d{1,2})\s*\/\s*(\d{2}|\d{4})\s*$/.exec(text);
  if (!match) return 'Please give the expiry date as MM/YY, for instance 08/29.';
  const month = Number(match[1]);
  const year = match[2].length === 2 ? 2000 + Number(match[2]) : Number(match[2]);
  if (month < 1 || month > 12) return 'The month of the expiry date must be 01 to 12.';
  if (new Date(year, month, 1) <= now) return 'The card has expired.';
  if (year > now.getFullYear() + 20) return 'The expiry date lies more than 20 years ahead. Please check it.';
  return null;
}
