// One customer's and one merchant's visit to a sample shop in headless
// Chromium. SHOP_URL is the shop's address (ending in "/"), ARTIFACTS the
// directory for the screenshots, CHROMIUM the browser. The shop's catalogue
// must hold, in category Tea, an item named HOSTILE_NAME (for a shop that
// keeps its catalogue in its pages, the session adds it to that page).
// Exits 0 when every step saw what it expected; otherwise prints the step.
import { chromium } from 'playwright-core';
import { mkdirSync } from 'node:fs';

const base = process.env.SHOP_URL;
const artifacts = process.env.ARTIFACTS;
const HOSTILE_NAME = '<img src=x onerror=window.pwned=1>Tea';
const HOSTILE_USER = '<b>Ann</b><img src=x onerror="window.pwned=2">';
mkdirSync(artifacts, { recursive: true });

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
let step = 'start';
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
  page.setDefaultTimeout(10000);
  page.on('dialog', (dialog) => dialog.accept());
  // Only loopback pages: anything else is refused.
  await page.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort());
  await page.route('**/data/catalogue.json', async (route) => {
    const response = await route.fetch();
    const catalogue = await response.json();
    catalogue.items.push({ id: 'TEA-999', name: HOSTILE_NAME, category: 'Tea',
      options: [{ label: '', price: 1 }], line: '', desc: '', tax: 7 });
    await route.fulfill({ response, json: catalogue });
  });
  const view = page.locator('#view');
  const shot = (name) => page.screenshot({ path: `${artifacts}/${name}.png`, fullPage: true });
  const expectText = (text) => view.getByText(text, { exact: false }).first().waitFor();
  const unharmed = async () => {
    if (await page.evaluate(() => window.pwned) !== undefined) throw new Error('markup from data ran');
    if (await page.locator('img[src=x]').count() !== 0) throw new Error('markup from data became an element');
  };

  step = 'start page shows the categories';
  await page.goto(base + 'index.html');
  await view.locator('.category-list').getByRole('link', { name: 'Chocolate' }).waitFor();
  await shot('start');

  step = 'a category, with a hostile item name shown as text';
  await view.getByRole('link', { name: 'Tea', exact: true }).click();
  await view.getByRole('heading', { name: 'Tea', exact: true }).waitFor();
  await view.getByRole('link', { name: HOSTILE_NAME }).waitFor();
  await unharmed();
  await shot('category');

  step = 'an item page, and two of its first choice into the basket';
  await view.getByRole('link', { name: 'Darjeeling First Flush' }).click();
  await expectText('Item number TEA-001');
  await view.locator('.description p').waitFor();
  await view.getByLabel('Choice for Darjeeling First Flush', { exact: true }).selectOption({ index: 0 });
  await view.getByLabel('Quantity of Darjeeling First Flush', { exact: true }).fill('2');
  await view.getByRole('button', { name: 'Add Darjeeling First Flush to basket' }).click();
  await expectText('2 added to the basket.');
  await shot('item');

  step = 'search';
  await page.getByLabel('Search words', { exact: true }).fill('DARK');
  await page.getByLabel('Search words', { exact: true }).press('Enter');
  await view.getByRole('heading', { name: 'Search: DARK', exact: true }).waitFor();
  await view.getByRole('link', { name: 'Dark 72 %' }).waitFor();
  await view.getByRole('button', { name: 'Add Dark 72 % to basket' }).click();
  await expectText('1 added to the basket.');
  if ((await page.locator('#basket-link').textContent()) !== 'Basket (3)') throw new Error('basket count');

  step = 'sign up';
  await page.getByRole('link', { name: 'Your account' }).click();
  const signup = view.getByRole('form', { name: 'Sign up' });
  await signup.getByLabel('User name', { exact: true }).fill('ann');
  await signup.getByLabel('Password', { exact: true }).fill('tea4two');
  await signup.getByLabel('Name', { exact: true }).fill(HOSTILE_USER);
  await signup.getByLabel('E-mail', { exact: true }).fill('ann@example.com');
  await signup.getByLabel('Street and number', { exact: true }).fill('1 Leaf Lane');
  await signup.getByLabel('Postal code', { exact: true }).fill('12345');
  await signup.getByLabel('City', { exact: true }).fill('Teatown');
  await signup.getByLabel('Country', { exact: true }).fill('Utopia');
  await signup.getByRole('button', { name: 'Sign up' }).click();
  await view.getByRole('heading', { name: 'Your account: ann', exact: true }).waitFor();
  await expectText(`Logged in as ${HOSTILE_USER}.`);
  await unharmed();

  step = 'a taken user name and a wrong password are refused in plain words';
  await view.getByRole('button', { name: 'Log out' }).click();
  await signup.getByLabel('User name', { exact: true }).fill('ann');
  await signup.getByLabel('Password', { exact: true }).fill('other');
  await signup.getByRole('button', { name: 'Sign up' }).click();
  await expectText('The user name "ann" is taken; please choose another one.');
  const login = view.getByRole('form', { name: 'Log in' });
  await login.getByLabel('User name', { exact: true }).fill('ann');
  await login.getByLabel('Password', { exact: true }).fill('wrong');
  await login.getByRole('button', { name: 'Log in' }).click();
  await expectText('The user name or the password is wrong.');

  step = 'log in and change the details';
  await login.getByLabel('Password', { exact: true }).fill('tea4two');
  await login.getByRole('button', { name: 'Log in' }).click();
  await view.getByRole('heading', { name: 'Your account: ann', exact: true }).waitFor();
  const details = view.getByRole('form', { name: 'Your details' });
  if ((await details.getByLabel('City', { exact: true }).inputValue()) !== 'Teatown') throw new Error('details after log-in');
  await details.getByLabel('City', { exact: true }).fill('Leafville');
  await details.getByRole('button', { name: 'Save details' }).click();
  await expectText('Your details are saved.');

  step = 'the basket';
  await page.locator('#basket-link').click();
  await view.locator('.total').getByText('20.20 RUB').waitFor();
  await shot('basket');

  step = 'a wrong card number is refused';
  const checkout = view.getByRole('form', { name: 'Check out' });
  await checkout.getByLabel('Card number', { exact: true }).fill('4111 1111 1111 1112');
  await checkout.getByLabel('Valid until (MM/YY)', { exact: true }).fill('12/29');
  await checkout.getByRole('button', { name: 'Place order' }).click();
  await expectText('The card number is not valid. Please check it.');

  step = 'check out with a valid card';
  await checkout.getByLabel('Card number', { exact: true }).fill('4111 1111 1111 1111');
  await checkout.getByRole('button', { name: 'Place order' }).click();
  await expectText('Your order number is 0.');
  if (await view.locator('.notice.error').count() !== 0) throw new Error(await view.locator('.notice.error').textContent());
  if ((await page.locator('#basket-link').textContent()) !== 'Basket (0)') throw new Error('basket not emptied');
  await shot('ordered');

  step = "the customer's orders";
  await view.getByRole('link', { name: 'See your orders' }).click();
  await view.getByRole('heading', { name: 'Order 0', exact: true }).waitFor();
  await expectText('2 × Darjeeling First Flush (100 g) (TEA-001) at 8.50 RUB');
  await expectText('1 × Dark 72 % (CHO-001) at 3.20 RUB');
  await shot('account');

  step = "the merchant's page: set a password, refuse a wrong one";
  await page.goto(base + 'merchant.html');
  await page.getByLabel('Administrator password', { exact: true }).fill('anything');
  await page.getByRole('button', { name: 'Enter' }).click();
  await page.getByLabel('New password', { exact: true }).fill('boss');
  await page.getByLabel('New password again', { exact: true }).fill('boss');
  await page.getByRole('button', { name: 'Set password' }).click();
  await expectText('The new password is set.');
  await page.getByRole('button', { name: 'Leave' }).click();
  await page.getByLabel('Administrator password', { exact: true }).fill('anything');
  await page.getByRole('button', { name: 'Enter' }).click();
  await expectText('The password is wrong.');
  await page.getByLabel('Administrator password', { exact: true }).fill('boss');
  await page.getByRole('button', { name: 'Enter' }).click();
  await view.getByRole('heading', { name: 'Order 0 from ann', exact: true }).waitFor();
  await shot('merchant');

  step = "the merchant changes the order's text";
  await page.getByLabel('Text of order 0', { exact: true }).fill('total=20.20 RUB|status=paid');
  await page.getByRole('button', { name: 'Save order 0' }).click();
  await expectText('Order 0 is changed.');
  if ((await page.getByLabel('Text of order 0', { exact: true }).inputValue()) !== 'total=20.20 RUB|status=paid') throw new Error('order text');

  step = 'the merchant deletes the order';
  await page.getByRole('button', { name: 'Delete order 0' }).click();
  await expectText('Order 0 is deleted.');
  await expectText('No orders.');

  step = 'the pages stay usable when the shop program cannot be reached';
  await page.route('**/cgi-bin/**', (route) => route.abort());
  await page.goto(base + 'index.html#/account');
  await expectText('The shop cannot be reached right now. Please try again later.');
  await shot('unreachable');
  await page.locator('#basket-link').click();
  await expectText('Your basket is empty.');
  console.log('session complete');
} catch (error) {
  console.error(`step "${step}" failed: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
