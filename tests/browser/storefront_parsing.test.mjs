// The storefront's readings of the shop program's answers and of its own
// settings, run by Node's test runner on answers as the program gives them.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parseItemBlocks } from '../../storefront/js/catalogue.js';
import { databaseDirectory, parseConfig } from '../../storefront/js/config.js';
import { checkLine, parseAnswer } from '../../storefront/js/protocol.js';
import { parseOrders } from '../../storefront/js/orders.js';

const lines = (text) => text.split('\r\n');

test('item blocks: one to five price columns, and none', () => {
  // A search answer after its "Ok": five price columns, so the fourth price
  // ends the first price line and the fifth stands on a line of its own.
  const search = parseItemBlocks(lines(
    'TEA-006\r\nOolong Milky\r\n     12.60       0.00       0.00      0.00\r\n      0.00\r\n\r\n' +
    'CATEGORY = Tea\r\nLINE = 100 g in a tin\r\nTAX =       7.00\r\n\r\n' +
    'GIF-001\r\nGift Voucher\r\n     10.00      25.00      50.00     75.00\r\n    100.00\r\n\r\n' +
    'CATEGORY = Gifts\r\nLINE = Redeemable online\r\nDESC = <p>Sent by mail.</p>\r\n\r\n'));
  assert.deepEqual(search.map((item) => [item.id, item.name, item.category, item.tax]),
    [['TEA-006', 'Oolong Milky', 'Tea', 7], ['GIF-001', 'Gift Voucher', 'Gifts', 0]]);
  assert.deepEqual(search[0].options, [{ label: '', price: 12.6 }]);
  assert.deepEqual(search[1].options.map((option) => option.price), [10, 25, 50, 75, 100]);
  assert.equal(search[1].options[4].label, 'Option 5');
  assert.equal(search[1].desc, '<p>Sent by mail.</p>');

  // A category listing with three columns: labels from the line description.
  const [tea] = parseItemBlocks(lines(
    'TEA-001\r\nDarjeeling\r\n      8.50      19.90      36.00\r\nLINE = 100 g, 250 g or 500 g\r\n\r\n'), 'Tea');
  assert.deepEqual(tea.options, [{ label: '100 g', price: 8.5 }, { label: '250 g', price: 19.9 },
    { label: '500 g', price: 36 }]);
  assert.equal(tea.category, 'Tea');

  // No price columns: an empty price line, which is not the block's end.
  const free = parseItemBlocks(lines('X-1\r\nLeaflet\r\n\r\nLINE = Free\r\n\r\nX-2\r\nPoster\r\n\r\n\r\n'), 'Paper');
  assert.deepEqual(free.map((item) => [item.id, item.line, item.options.length]), [['X-1', 'Free', 0], ['X-2', '', 0]]);
});

test('settings as the set-up program writes them', () => {
  const settings = parseConfig('CGISCRIPT = /cgi-bin/shop.exe\r\nDATABASE = C:\\InetPub\\wwwroot\\shop\\sample\\db\r\n' +
    '# MAIL_TO = nobody@example.com\r\nMAIL_TO=orders@example.com\r\nSHOP_NAME = Tea = good\r\nno setting here\r\n');
  assert.deepEqual(settings, { CGISCRIPT: '/cgi-bin/shop.exe', DATABASE: 'C:\\InetPub\\wwwroot\\shop\\sample\\db',
    MAIL_TO: 'orders@example.com', SHOP_NAME: 'Tea = good' });
  for (const [value, directory] of [
    [settings.DATABASE, 'C:\\InetPub\\wwwroot\\shop\\sample\\db\\'],
    ['/srv/shop/sample/db', '/srv/shop/sample/db/'],
    ['/srv/shop/sample/db/', '/srv/shop/sample/db/'],
    ['db', null], ['', null], ['../db', null]])
    assert.equal(databaseDirectory(value), directory, value);
});

test('answers: success, refusals in plain words, and what is not an answer of the program', () => {
  const banners = 'Velcora Tradewell protocol 3.41\r\nVelcora Tradewell 3.41 (POSIX)\r\n';
  assert.deepEqual(parseAnswer(200, banners + 'Ok'), { ok: true, lines: ['Ok'] });
  assert.deepEqual(parseAnswer(200, banners + 'Ok\r\n7\r\n'), { ok: true, lines: ['Ok', '7'] });
  for (const [result, words] of [
    ['Credit card number did not pass LUH-10 checksum\r\n', 'The card number is not valid. Please check it.'],
    ['User ann already exists\r\n', 'The user name "ann" is taken; please choose another one.'],
    ['Illegal password\r\n', 'The password is wrong.'],
    ["Could not write to directory '/srv/db/'\r\n", 'The shop cannot write to its database. The merchant needs to check the database directory and its permissions.'],
    ['SMTP server not allowed: mail.example.com\r\n', 'The shop may not send mail with its present settings.'],
    ['Could not open connection to SMTP server: 127.0.0.1\r\n', 'The order mail could not be sent to the merchant.'],
    ['ERROR: Table user.dbf is damaged\r\n', 'The shop program failed: Table user.dbf is damaged'],
    ['Something new\r\n', 'The shop answered: Something new']]) {
    const answer = parseAnswer(200, banners + result);
    assert.equal(answer.ok, false, result);
    assert.equal(answer.message, words);
  }
  assert.deepEqual(parseAnswer(404, '<html>Not found</html>'),
    { ok: false, lines: [], message: 'The shop program did not answer (HTTP 404).' });
});

test('values that would break the line protocol are refused', () => {
  assert.equal(checkLine('Ann Smith'), null);
  assert.equal(checkLine('<b>Ann</b> = [x]'), null);
  assert.notEqual(checkLine('Ann\nLOGIN'), null);
  assert.notEqual(checkLine('Ann\r'), null);
  assert.notEqual(checkLine("<THAT'S EOF>"), null);
});

test('order listings: items, delivery details, and orders of older pages', () => {
  const orders = parseOrders(['ann', 'no=0|ref=k3x|date=2025-03-01T13:05:00.000Z|total=20.20|currency=RUB|card=1111|status=paid',
    'TEA-001|2|8.50|Darjeeling (100 g)', 'CHO-001|1|3.20|Dark | bitter', '@name=Ann Müller', '@city=Leafville',
    '', 'bob', 'no=1|total=20.20 RUB|card=...1111|status=new', '', 'eve', 'Paid', '']);
  assert.deepEqual(orders, [
    { userid: 'ann', number: 0, text: 'ref=k3x|date=2025-03-01T13:05:00.000Z|total=20.20|currency=RUB|card=1111|status=paid',
      fields: { ref: 'k3x', date: '2025-03-01T13:05:00.000Z', total: '20.20', currency: 'RUB', card: '1111', status: 'paid' },
      items: [
        { id: 'TEA-001', qty: 2, price: 8.5, title: 'Darjeeling (100 g)' },
        { id: 'CHO-001', qty: 1, price: 3.2, title: 'Dark | bitter' }],
      delivery: { name: 'Ann Müller', city: 'Leafville' } },
    { userid: 'bob', number: 1, text: 'total=20.20 RUB|card=...1111|status=new',
      fields: { total: '20.20 RUB', card: '...1111', status: 'new' }, items: [], delivery: {} },
    { userid: 'eve', number: null, text: 'Paid', fields: {}, items: [], delivery: {} }]);
});
