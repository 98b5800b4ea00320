// One customer's and one merchant's visit to a sample shop in headless
// Chromium, every page also checked at phone and desktop sizes. SHOP_URL is
// the shop's address (ending in "/"), ARTIFACTS the directory for the
// screenshots, CHROMIUM the browser. The shop's catalogue must hold, in
// category Tea, an item named HOSTILE_NAME (for a shop that keeps its
// catalogue in its pages, the session adds it to that page).
// Exits 0 when every step saw what it expected; otherwise prints the step.
import { checkLayout, expectText, keepFailurePictures, launch, openPage } from './session_kit.mjs';

const base = process.env.SHOP_URL;
const artifacts = process.env.ARTIFACTS;
const HOSTILE_NAME = '<img src=x onerror=window.pwned=1>Tea';
const HOSTILE_USER = '<b>Ann Müller</b><img src=x onerror="window.pwned=2">';
const ANN = {
  Name: HOSTILE_USER, 'E-mail': 'ann@example.com', 'Street and number': '1 Leaf Lane', 'Postal code': '12345',
  City: 'Teatown', Country: 'Utopia', Phone: '+49 30 1234567',
};
const nextYear = String((new Date().getFullYear() + 1) % 100).padStart(2, '0');

const browser = await launch();
const errors = [];
const failedResponses = [];
let step = 'start';
try {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const page = await openPage(context, errors);
  page.on('response', (response) => { if (response.status() >= 400) failedResponses.push(`${response.status()} ${response.url()}`); });
  await page.route('**/data/catalogue.json', async (route) => {
    const response = await route.fetch();
    const catalogue = await response.json();
    catalogue.items.push({ id: 'TEA-999', name: HOSTILE_NAME, category: 'Tea',
      options: [{ label: '', price: 1 }], line: '', desc: '', image: '', tax: 7 });
    await route.fulfill({ response, json: catalogue });
  });
  const view = page.locator('#view');
  const see = (text) => expectText(view, text);
  // LAYOUT=skip: a visit that repeats another's pages leaves their layout to it.
  const layout = process.env.LAYOUT === 'skip' ? async () => {} : (name) => checkLayout(page, artifacts, name);
  const unharmed = async () => {
    if (await page.evaluate(() => window.pwned) !== undefined) throw new Error('markup from data ran');
    if (await page.locator('img[src=x]').count() !== 0) throw new Error('markup from data became an element');
  };
  const fillDetails = async (form, details) => {
    for (const [label, value] of Object.entries(details)) await form.getByLabel(label, { exact: true }).fill(value);
  };

  step = 'start page shows the categories';
  await page.goto(base + 'index.html');
  await view.locator('.category-list').getByRole('link', { name: 'Chocolate' }).waitFor();
  await page.locator('#categories').getByRole('link', { name: 'Chocolate' }).waitFor();
  await layout('start');
  const icon = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel=icon]').href);
    return `${response.status} ${response.headers.get('Content-Type')}`;
  });
  if (icon !== '200 image/svg+xml') throw new Error(`the shop's icon: ${icon}`);

  step = 'a category with pictures, and a hostile item name shown as text';
  await view.getByRole('link', { name: 'Tea', exact: true }).click();
  await view.getByRole('heading', { name: 'Tea', exact: true }).waitFor();
  await view.getByRole('link', { name: HOSTILE_NAME }).waitFor();
  await unharmed();
  await page.waitForFunction(() => [...document.querySelectorAll('#view img.picture')].some((img) => img.complete && img.naturalWidth > 0));
  await layout('category');

  step = 'an item page with its picture, and two of its first choice into the basket';
  await view.getByRole('link', { name: 'Darjeeling First Flush' }).click();
  await see('Item number TEA-001');
  await view.locator('.description p').waitFor();
  await view.getByRole('img', { name: 'Darjeeling First Flush' }).waitFor();
  await view.getByLabel('Choice for Darjeeling First Flush', { exact: true }).selectOption({ index: 0 });
  await view.getByLabel('Quantity of Darjeeling First Flush', { exact: true }).fill('2');
  await view.getByRole('button', { name: 'Add Darjeeling First Flush to basket' }).click();
  await see('2 added to the basket.');
  await layout('item');

  step = 'search';
  await page.getByLabel('Search words', { exact: true }).fill('DARK');
  await page.getByLabel('Search words', { exact: true }).press('Enter');
  await view.getByRole('heading', { name: 'Search: DARK', exact: true }).waitFor();
  await view.getByRole('link', { name: 'Dark 72 %' }).waitFor();
  await view.getByRole('button', { name: 'Add Dark 72 % to basket' }).click();
  await see('1 added to the basket.');
  if ((await page.locator('#basket-link').textContent()) !== 'Basket (3)') throw new Error('basket count');
  await layout('search');

  step = 'a malformed link and an unknown item are answered with a page, not a script error';
  await page.goto(base + 'index.html#/item/%E0%A4%A');
  await see('This address is not complete or not valid.');
  await layout('malformed-link');
  await page.goto(base + 'index.html#/item/NO-SUCH');
  await see('There is no item "NO-SUCH".');

  step = "the shop's own pages";
  for (const [link, heading, text] of [['Contact', 'Contact', 'shop@example.com'],
    ['Terms of sale', 'Terms of sale', 'terms of sale'], ['Privacy', 'Privacy', 'who is responsible']]) {
    await page.locator('footer').getByRole('link', { name: link, exact: true }).click();
    await view.getByRole('heading', { name: heading, exact: true }).waitFor();
    await see(text);
    await layout(`page-${link.split(' ')[0].toLowerCase()}`);
  }

  step = 'the basket before logging in';
  await page.locator('#basket-link').click();
  await view.locator('.total').getByText('20.20 RUB').waitFor();
  await see('To order, please');
  await layout('basket-logged-out');

  step = 'sign-up checks: what the shop cannot keep is refused, and said so';
  await page.locator('#account-link').click();
  const signup = view.getByRole('form', { name: 'Sign up' });
  await layout('account-logged-out');
  for (const [userid, details, message] of [
    ['   ', {}, 'Please choose a user name.'],
    [' ann', {}, 'The user name may not start or end with a blank.'],
    ['ann', { 'Street and number': 'Long Street '.repeat(420) },
      'Street and number is too long: the shop keeps 200 characters'],
    ['ann', { Name: 'Å'.repeat(31) }, 'Name is too long: the shop keeps 60 characters (ü, é and the like count as two).'],
    ['ann', { 'E-mail': '' }, 'Please fill in: E-mail.'],
    ['ann', { 'E-mail': 'ann at example.com' }, 'The e-mail address does not look right'],
    ['ann', { City: '' }, 'Please fill in: City.'],
  ]) {
    await signup.getByLabel('User name', { exact: true }).fill(userid);
    await signup.getByLabel('Password', { exact: true }).fill('tea4two');
    await fillDetails(signup, { ...ANN, ...details });
    await signup.getByRole('button', { name: 'Sign up' }).click();
    await expectText(signup, message);
  }

  step = 'sign up';
  await signup.getByLabel('User name', { exact: true }).fill('ann');
  await fillDetails(signup, ANN);
  await signup.getByRole('button', { name: 'Sign up' }).click();
  await view.getByRole('heading', { name: 'Your account: ann', exact: true }).waitFor();
  await see(`Logged in as ${HOSTILE_USER}.`);
  await unharmed();
  if ((await page.locator('#account-link').textContent()) !== 'Account: ann') throw new Error('the header does not say who is logged in');

  step = 'a taken user name and a wrong password are refused in plain words';
  await view.getByRole('button', { name: 'Log out' }).click();
  await signup.getByLabel('User name', { exact: true }).fill('ann');
  await signup.getByLabel('Password', { exact: true }).fill('other');
  await fillDetails(signup, ANN);
  await signup.getByRole('button', { name: 'Sign up' }).click();
  await see('The user name "ann" is taken; please choose another one.');
  const login = view.getByRole('form', { name: 'Log in' });
  await login.getByLabel('User name', { exact: true }).fill('ann');
  await login.getByLabel('Password', { exact: true }).fill('wrong');
  await login.getByRole('button', { name: 'Log in' }).click();
  await see('The user name or the password is wrong.');

  step = 'log in and change the details';
  await login.getByLabel('Password', { exact: true }).fill('tea4two');
  await login.getByRole('button', { name: 'Log in' }).click();
  await view.getByRole('heading', { name: 'Your account: ann', exact: true }).waitFor();
  const details = view.getByRole('form', { name: 'Your details' });
  if ((await details.getByLabel('City', { exact: true }).inputValue()) !== 'Teatown') throw new Error('details after log-in');
  await details.getByLabel('City', { exact: true }).fill('Leafville');
  await details.getByRole('button', { name: 'Save details' }).click();
  await see('Your details are saved.');
  await details.getByLabel('Street and number', { exact: true }).fill('x'.repeat(5000));
  await details.getByRole('button', { name: 'Save details' }).click();
  await see('Street and number is too long: the shop keeps 200 characters');
  await details.getByLabel('Street and number', { exact: true }).fill(ANN['Street and number']);
  await layout('account');

  step = 'the basket';
  await page.locator('#basket-link').click();
  await view.locator('.total').getByText('20.20 RUB').waitFor();
  await see('We deliver to: ');
  await layout('basket');

  step = 'card checks: made in the page, and the shop checks the number';
  const checkout = view.getByRole('form', { name: 'Check out' });
  for (const [number, expiry, message] of [
    ['4111 1111 1111 111A', `12/${nextYear}`, 'The card number may hold only digits'],
    ['0000 0000 0000 0000', `12/${nextYear}`, 'The card number is not valid. Please check it.'],
    ['4111 1111', `12/${nextYear}`, 'The card number must have 13 to 16 digits.'],
    ['4111 1111 1111 1111', '01/20', 'The card has expired.'],
    ['4111 1111 1111 1111', '99/99', 'The month of the expiry date must be 01 to 12.'],
    ['4111 1111 1111 1111', 'soon', 'Please give the expiry date as MM/YY'],
    ['4111 1111 1111 1112', `12/${nextYear}`, 'The card number is not valid. Please check it.'],
  ]) {
    await checkout.getByLabel('Card number', { exact: true }).fill(number);
    await checkout.getByLabel('Valid until (MM/YY)', { exact: true }).fill(expiry);
    await checkout.getByRole('button', { name: 'Place order' }).click();
    await expectText(checkout, message);
  }

  step = 'check out with a valid card';
  await checkout.getByLabel('Card number', { exact: true }).fill('4111 1111 1111 1111');
  await checkout.getByLabel('Valid until (MM/YY)', { exact: true }).fill(`12/${nextYear}`);
  await checkout.getByRole('button', { name: 'Place order' }).click();
  await see('Your order number is TT-000000.');
  await see('A confirmation is on its way to ann@example.com.');
  if (await view.locator('.notice.error').count() !== 0) throw new Error(await view.locator('.notice.error').first().textContent());
  if ((await page.locator('#basket-link').textContent()) !== 'Basket (0)') throw new Error('basket not emptied');
  await layout('thanks');

  step = "the customer's orders, in words";
  await view.getByRole('link', { name: 'See your orders' }).click();
  const order = view.locator('section.order', { has: page.getByRole('heading', { name: 'Order TT-000000', exact: true }) });
  await order.waitFor();
  for (const text of ['Darjeeling First Flush (100 g)', '17.00 RUB', 'Dark 72 %', '3.20 RUB', '20.20 RUB', 'New',
    'ending in 1111', '1 Leaf Lane, 12345 Leafville, Utopia', String(new Date().getFullYear())])
    await expectText(order, text);
  await layout('account-orders');

  step = 'a late copy of the order arrives (a request that reached the shop after its answer was lost)';
  const copied = await page.evaluate(async () => {
    const settings = Object.fromEntries((await (await fetch('config/shop.conf')).text()).split('\n')
      .map((line) => /^(\w+) = (.*)$/.exec(line)).filter(Boolean).map((match) => [match[1], match[2]]));
    const ask = async (...lines) => (await (await fetch(settings.CGISCRIPT,
      { method: 'POST', body: ['x', 'y', `${settings.DATABASE}/`, ...lines, ''].join('\n') })).text()).split('\r\n');
    const listed = await ask('USERORDERS', 'ann');
    const lines = listed.slice(listed.indexOf('Ok') + 3, listed.indexOf('', listed.indexOf('Ok') + 1));
    return ask('NEWORDER', 'ann', listed[listed.indexOf('Ok') + 2].replace(/^no=\d+\|/, ''), String(lines.length), ...lines);
  });
  if (!copied.includes('Ok') || !copied.includes('1')) throw new Error(copied.join('|'));

  step = "the merchant's page: set a password, refuse a wrong one";
  await page.goto(base + 'merchant.html');
  await page.getByLabel('Administrator password', { exact: true }).waitFor();
  await layout('merchant-login');
  await page.getByLabel('Administrator password', { exact: true }).fill('anything');
  await page.getByRole('button', { name: 'Enter' }).click();
  await page.getByLabel('New password', { exact: true }).fill('boss');
  await page.getByLabel('New password again', { exact: true }).fill('boss');
  await page.getByRole('button', { name: 'Set password' }).click();
  await see('The new password is set.');
  await page.getByRole('button', { name: 'Leave' }).click();
  await page.getByLabel('Administrator password', { exact: true }).fill('anything');
  await page.getByRole('button', { name: 'Enter' }).click();
  await see('The password is wrong.');
  await page.getByLabel('Administrator password', { exact: true }).fill('boss');
  await page.getByRole('button', { name: 'Enter' }).click();
  const merchantOrder = view.locator('section.order', { has: page.getByRole('heading', { name: /^Order TT-000000 / }) });
  await view.getByRole('heading', { name: `Order TT-000000 from ${HOSTILE_USER} (user ann)`, exact: true }).waitFor();
  await expectText(merchantOrder, 'The same checkout as order TT-000001: check before sending both.');
  for (const text of ['1 Leaf Lane, 12345 Leafville, Utopia', 'ann@example.com, +49 30 1234567', '20.20 RUB'])
    await expectText(merchantOrder, text);
  if (await merchantOrder.locator('.remark').count() !== 0) throw new Error('a catalogue price marked as differing');
  await unharmed();
  await layout('merchant');

  step = 'the merchant deletes the copy';
  await page.getByRole('button', { name: 'Delete order TT-000001' }).click();
  await see('Order TT-000001 is deleted.');
  if (await view.getByText('The same checkout as').count() !== 0) throw new Error('a copy still marked');

  step = "the merchant changes the order's status";
  await page.getByLabel('Status of order TT-000000', { exact: true }).selectOption('paid');
  await page.getByRole('button', { name: 'Save status of order TT-000000' }).click();
  await see('Order TT-000000 is changed.');
  if ((await page.getByLabel('Status of order TT-000000', { exact: true }).inputValue()) !== 'paid') throw new Error('order status');
  await expectText(merchantOrder, 'Paid');

  step = 'the merchant deletes the order';
  await page.getByRole('button', { name: 'Delete order TT-000000' }).click();
  await see('Order TT-000000 is deleted.');
  await see('No orders.');

  step = 'no request of the visit failed';
  if (failedResponses.length) throw new Error(failedResponses.join(', '));

  step = 'the pages stay usable when the shop program cannot be reached';
  await page.route('**/cgi-bin/**', (route) => route.abort());
  await page.goto(base + 'index.html#/account');
  await see('The shop cannot be reached right now. Please try again later.');
  await layout('unreachable');
  await page.locator('#basket-link').click();
  await see('Your basket is empty.');

  step = 'no script error on any page';
  if (errors.length) throw new Error(errors.join('\n'));
  console.log('session complete');
} catch (error) {
  console.error(`step "${step}" failed: ${error.message}`);
  if (errors.length) console.error(`script errors:\n${errors.join('\n')}`);
  await keepFailurePictures(browser, artifacts);
  process.exitCode = 1;
} finally {
  await browser.close();
}
