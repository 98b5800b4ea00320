// What the storefront checks and writes itself: the customer's input, the
// order text and its fields, the order number as shown, the mail's subject
// and date, and the storefront's addresses (Node's own test runner).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { checkCardNumber, checkDetails, checkExpiry, checkPassword, checkUserid } from '../../storefront/js/checks.js';
import { orderReference, orderText, parseOrderText, withField } from '../../storefront/js/orders.js';
import { headerText, mailDate, mailValues } from '../../storefront/js/order-mail.js';
import { parseRoute } from '../../storefront/js/routes.js';

const COMPLETE = { name: 'Ann', email: 'ann@example.com', address: '1 Leaf Lane', zip: '12345', city: 'Leafville', country: 'Utopia' };

test('user ids and passwords the shop keeps as typed', () => {
  for (const [userid, fine] of [['ann', true], ['Ann Smith', true], ['a'.repeat(20), true], ['', false], ['   ', false],
    [' ann', false], ['ann ', false], ['a'.repeat(21), false], ['ü'.repeat(10), true], ['ü'.repeat(11), false]])
    assert.equal(checkUserid(userid) === null, fine, JSON.stringify(userid));
  for (const [password, fine] of [['tea4two', true], [' lead', true], ['', false], ['trail ', false], ['x'.repeat(21), false]])
    assert.equal(checkPassword(password) === null, fine, JSON.stringify(password));
});

test('details: required, no longer than kept, an address that looks like one', () => {
  assert.deepEqual(checkDetails(COMPLETE), []);
  assert.deepEqual(checkDetails({ ...COMPLETE, phone: '' }), []);
  for (const [change, problem] of [
    [{ name: '  ' }, 'Please fill in: Name.'],
    [{ email: undefined }, 'Please fill in: E-mail.'],
    [{ address: 'x'.repeat(5000) }, 'Street and number is too long: the shop keeps 200 characters (ü, é and the like count as two).'],
    [{ name: 'é'.repeat(31) }, 'Name is too long: the shop keeps 60 characters (ü, é and the like count as two).'],
    [{ phone: '1'.repeat(41) }, 'Phone is too long: the shop keeps 40 characters (ü, é and the like count as two).'],
    [{ email: 'ann at example.com' }, 'The e-mail address does not look right (name@example.com).'],
    [{ email: 'ann@localhost' }, 'The e-mail address does not look right (name@example.com).'],
    [{ email: 'a,b@example.com' }, 'The e-mail address does not look right (name@example.com).']])
    assert.deepEqual(checkDetails({ ...COMPLETE, ...change }), [problem], JSON.stringify(change));
  assert.equal(checkDetails({ ...COMPLETE, name: 'é'.repeat(30) }).length, 0);
});

test('card numbers and expiry dates', () => {
  for (const [number, fine] of [['4111111111111111', true], ['4111 1111 1111 1111', true], ['4111-1111-1111-1111', true],
    ['4222222222222', true], ['4111 1111 1111 111A', false], ['0000 0000 0000 0000', false], ['4111 1111 1111', false],
    ['41111111111111111', false], ['', false], ['4111.1111.1111.1111', false]])
    assert.equal(checkCardNumber(number) === null, fine, number);
  const now = new Date(2025, 2, 15);  // 15 March 2025
  for (const [expiry, fine] of [['03/25', true], ['3/25', true], ['04/2025', true], [' 12 / 44 ', true], ['02/25', false],
    ['01/20', false], ['99/99', false], ['00/26', false], ['12/46', false], ['soon', false], ['1225', false], ['', false]])
    assert.equal(checkExpiry(expiry, now) === null, fine, expiry);
  assert.equal(checkExpiry('02/25', now), 'The card has expired.');
});

test('order text: fields without separators, one changed in place', () => {
  const text = orderText({ ref: 'abc', total: '9.00', currency: 'R|UB', status: 'new' });
  assert.equal(text, 'ref=abc|total=9.00|currency=R UB|status=new');
  assert.deepEqual(parseOrderText(text), { ref: 'abc', total: '9.00', currency: 'R UB', status: 'new' });
  assert.equal(withField(text, 'status', 'paid'), 'ref=abc|total=9.00|currency=R UB|status=paid');
  assert.equal(withField('total=20.20 RUB', 'status', 'shipped'), 'total=20.20 RUB|status=shipped');
  assert.equal(withField('', 'status', 'paid'), 'status=paid');
  assert.equal(orderReference({ ORDER_PREFIX: 'TT-' }, 0), 'TT-000000');
  assert.equal(orderReference({}, 1234567), '1234567');
});

test('mail: subjects as encoded words where needed, the date with its offset, the values', () => {
  assert.equal(headerText('Tea & Coffee: New order TT-000001'), 'Tea & Coffee: New order TT-000001');
  const decode = (header) => header.split(' ').map((word) => {
    const match = /^=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=$/.exec(word);
    assert.ok(match, word);
    assert.ok(word.length <= 75, word);
    return Buffer.from(match[1], 'base64');
  });
  for (const subject of ['Teehaus Müller: New order TT-000001', 'Чайная лавка: новый заказ TT-000001 — '.repeat(3)]) {
    const words = decode(headerText(subject));
    assert.equal(Buffer.concat(words).toString('utf8'), subject);
    for (const word of words) assert.equal(word.toString('utf8').includes('\ufffd'), false, 'a character cut in two');
  }
  assert.match(mailDate(new Date(2025, 2, 1, 14, 5)), /^2025-03-01 14:05 \(UTC[+-]\d\d:\d\d\)$/);

  const values = mailValues({ ORDER_PREFIX: 'TT-', SHOP_NAME: 'Shop', CURRENCY: 'RUB', MAIL_FROM: 'shop@example.com' }, {
    number: 7, placed: '2025-03-01T13:05:00.000Z', userid: 'ann', card: '1111', total: 2020,
    details: { ...COMPLETE, name: 'Ann Müller' },
    lines: [{ id: 'T', name: 'Tea', label: '100 g', price: 8.5, qty: 2 }, { id: 'C', name: 'Dark', label: '', price: 3.2, qty: 1 }],
  });
  const pairs = Object.fromEntries(values.flatMap((value, i) => (i % 2 ? [] : [[value, values[i + 1]]])));
  assert.equal(values.length % 2, 0);
  assert.deepEqual([pairs.orderno, pairs.customer, pairs.phone, pairs.total, pairs.currency, pairs.shopmail],
    ['TT-000007', 'Ann Müller', '-', '20.20', 'RUB', 'shop@example.com']);
  assert.deepEqual([pairs.qty0, pairs.item0, pairs.price0, pairs.amount0, pairs.item1, pairs.amount1, pairs.item2],
    ['2', 'Tea (100 g)', '8.50', '17.00', 'Dark', '3.20', undefined]);
});

test('addresses of the storefront, malformed ones included', () => {
  for (const [hash, route] of [
    ['', { page: '', value: '' }], ['#/', { page: '', value: '' }], ['#/basket', { page: 'basket', value: '' }],
    ['#/item/TEA-001', { page: 'item', value: 'TEA-001' }], ['#/search/dark%20tea', { page: 'search', value: 'dark tea' }],
    ['#/category/K%C3%A4se', { page: 'category', value: 'Käse' }],
    ['#/item/%E0%A4%A', null], ['#/search/100%', null]])
    assert.deepEqual(parseRoute(hash), route, hash);
});
