// Checkout at the wrong moments, in headless Chromium: the answer to
// NEWORDER lost and the page reloaded, a reload 30 ms after "Place order",
// a double click and a double submission, a second window that changes the
// basket or orders the same basket, the login followed by a second window,
// and an order line whose price is not the catalogue's as the merchant sees
// it. The customer's address is one the shop may not mail (the test's web
// server allows example.com only), so every confirmation is refused.
// SHOP_URL and ARTIFACTS as for storefront_session.mjs. The test around it
// counts the orders and mails: five of each, numbered TT-000000 to TT-000004.
import { checkLayout, expectText, keepFailurePictures, holdRequests, launch, loseAnswers, openPage } from './session_kit.mjs';

const base = process.env.SHOP_URL;
const artifacts = process.env.ARTIFACTS;
const expiry = `12/${String((new Date().getFullYear() + 1) % 100).padStart(2, '0')}`;
const REFUSED = 'No confirmation mail could be sent to cat@example.org: this shop sends mail only to its own addresses.';

const browser = await launch();
const errors = [];
let step = 'start';
try {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const first = await openPage(context, errors);
  const view = (page) => page.locator('#view');
  const basketCount = (page) => page.locator('#basket-link').textContent();
  const addItem = async (page, id, choice = 0) => {
    await page.goto(`${base}index.html#/item/${id}`);
    const form = view(page).locator('form.add');
    if (await form.locator('select').count()) await form.locator('select').selectOption({ index: choice });
    await form.getByRole('button').click();
    await expectText(view(page), '1 added to the basket.');
  };
  const openBasket = async (page) => {
    await page.goto(`${base}index.html#/basket`);
    await view(page).getByRole('button', { name: 'Place order' }).waitFor();
  };
  const fillCard = async (page) => {
    const checkout = view(page).getByRole('form', { name: 'Check out' });
    await checkout.getByLabel('Card number', { exact: true }).fill('4111 1111 1111 1111');
    await checkout.getByLabel('Valid until (MM/YY)', { exact: true }).fill(expiry);
  };
  const placeOrder = (page) => view(page).getByRole('button', { name: 'Place order' }).click();
  const thanked = async (page, reference) => {
    await expectText(view(page), `Your order number is ${reference}.`);
    await expectText(view(page), REFUSED);
    if ((await basketCount(page)) !== 'Basket (0)') throw new Error(`basket not emptied: ${await basketCount(page)}`);
  };

  step = 'sign up';
  await first.goto(`${base}index.html#/account`);
  const signup = view(first).getByRole('form', { name: 'Sign up' });
  for (const [label, value] of [['User name', 'cat'], ['Password', 'mew'], ['Name', 'Cat Černá'],
    ['E-mail', 'cat@example.org'], ['Street and number', 'Kočičí 9'], ['Postal code', '11000'], ['City', 'Praha'],
    ['Country', 'Czechia']])
    await signup.getByLabel(label, { exact: true }).fill(value);
  await signup.getByRole('button', { name: 'Sign up' }).click();
  await view(first).getByRole('heading', { name: 'Your account: cat', exact: true }).waitFor();

  step = "NEWORDER's answer lost, then the page reloaded";
  await addItem(first, 'TEA-002');
  await openBasket(first);
  await fillCard(first);
  const lost = await loseAnswers(first, 'NEWORDER');
  await placeOrder(first);
  await lost.answered;
  await lost.stop();
  await first.reload();
  await thanked(first, 'TT-000000');
  await checkLayout(first, artifacts, 'thanks-without-confirmation');

  step = 'a reload 30 ms after "Place order"';
  await addItem(first, 'TEA-003');
  await openBasket(first);
  await fillCard(first);
  await placeOrder(first);
  await first.waitForTimeout(30);
  await first.reload();
  await first.waitForLoadState('networkidle');
  if ((await basketCount(first)) !== 'Basket (0)') {
    await openBasket(first);
    await fillCard(first);
    await placeOrder(first);
  }
  await thanked(first, 'TT-000001');

  step = 'a double click and a double submission, with a price of the browser\'s own';
  await addItem(first, 'CHO-002');
  await first.evaluate(() => {
    const key = Object.keys(localStorage).find((name) => name.startsWith('tradewell-basket:'));
    localStorage.setItem(key, JSON.stringify(JSON.parse(localStorage.getItem(key)).map((line) => ({ ...line, price: 0.5 }))));
  });
  await openBasket(first);
  await fillCard(first);
  const held = await holdRequests(first, 'NEWORDER');
  await view(first).getByRole('button', { name: 'Place order' }).dblclick();
  await held.held;
  await first.evaluate(() => {
    const form = document.querySelector('form[aria-label="Check out"]');
    form.requestSubmit();
    form.requestSubmit();
  });
  await held.release();
  await thanked(first, 'TT-000002');

  step = 'a second window follows the login and the basket';
  const second = await openPage(context, errors);
  await second.goto(`${base}index.html#/basket`);
  await second.locator('#account-link').getByText('Account: cat').waitFor();
  await addItem(first, 'TEA-004');
  await second.locator('#basket-link').getByText('Basket (1)').waitFor();
  await view(second).locator('.total').getByText('6.40 RUB').waitFor();
  await addItem(first, 'TEA-005');
  await second.locator('#basket-link').getByText('Basket (2)').waitFor();
  await expectText(view(second), 'Your basket was changed in another window.');
  await view(second).locator('.total').getByText('11.30 RUB').waitFor();

  step = 'the basket changed at the moment of "Place order": the new one is shown and asked again';
  await fillCard(second);
  await second.evaluate(() => {
    const key = Object.keys(localStorage).find((name) => name.startsWith('tradewell-basket:'));
    const lines = JSON.parse(localStorage.getItem(key));
    lines.push({ id: 'TEA-006', name: 'Oolong Milky', label: '', price: 12.6, qty: 1 });
    localStorage.setItem(key, JSON.stringify(lines));
  });
  if ((await view(second).locator('.total').textContent()) !== '11.30 RUB') throw new Error('the screen changed by itself');
  await placeOrder(second);
  await expectText(view(second), 'Your basket was changed in another window. Please check it and place the order again.');
  await view(second).locator('.total').getByText('23.90 RUB').waitFor();
  await placeOrder(second);
  await thanked(second, 'TT-000003');
  await expectText(view(second), 'Total 23.90 RUB');

  step = 'the same basket ordered in two windows at once';
  await addItem(first, 'COF-001');
  await openBasket(first);
  await openBasket(second);
  await fillCard(first);
  await fillCard(second);
  const slow = await holdRequests(first, 'NEWORDER');
  await placeOrder(first);
  await slow.held;
  await placeOrder(second);
  await expectText(view(second), 'This basket is being ordered already, in this or another window.');
  await slow.release();
  await thanked(first, 'TT-000004');
  await expectText(view(second), 'Your basket is empty.');

  step = 'logging out in one window logs out the other';
  await second.goto(`${base}index.html#/account`);
  await view(second).getByRole('button', { name: 'Log out' }).click();
  await first.locator('#account-link').getByText('Log in').waitFor();

  step = "the merchant sees the line whose price is not the catalogue's";
  await first.goto(`${base}merchant.html`);
  await first.getByLabel('Administrator password', { exact: true }).fill('anything');
  await first.getByRole('button', { name: 'Enter' }).click();
  const tampered = view(first).locator('section.order', { has: first.getByRole('heading', { name: /^Order TT-000002 / }) });
  await expectText(tampered, 'Price differs from the catalogue: 2.90 RUB.');
  if (await view(first).locator('.remark').count() !== 1) throw new Error('other lines marked as differing');
  await expectText(view(first), 'Kočičí 9, 11000 Praha, Czechia');
  await checkLayout(first, artifacts, 'merchant-price-differs');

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
