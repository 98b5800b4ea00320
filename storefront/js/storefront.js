// The storefront of index.html: catalogue, search, item pages, basket,
// account and checkout, one view at a time, chosen by the address's
// fragment: #/category/<name>, #/item/<id>, #/search/<words>, #/basket,
// #/thanks, #/account, #/page/<contact|terms|privacy>; anything else is the
// start page with the categories. Every window of the shop follows the
// basket and the login of the others.

import { loadConfig } from './config.js';
import { openCatalogue } from './catalogue.js';
import { followBasket, readBasket } from './basket.js';
import { currentCustomer, followLogin } from './account.js';
import { resumeCheckout } from './checkout.js';
import { accountPage } from './account-view.js';
import { basketPage, checkoutRunning, thanksPage } from './basket-view.js';
import { categoryList, categoryPage, itemPage, searchPage, startPage } from './catalogue-views.js';
import { infoPage } from './info-pages.js';
import { priceText } from './order-view.js';
import { formValues, h, notice, show } from './dom.js';
import { parseRoute } from './routes.js';

const view = document.getElementById('view');
const basketLink = document.getElementById('basket-link');
const accountLink = document.getElementById('account-link');

function updateHeader() {
  const count = readBasket().reduce((sum, line) => sum + line.qty, 0);
  basketLink.textContent = `Basket (${count})`;
  const customer = currentCustomer();
  accountLink.textContent = customer ? `Account: ${customer.userid}` : 'Log in';
}

function route(shop) {
  updateHeader();
  const parsed = parseRoute(location.hash);
  if (!parsed)
    return show(view, h('h2', {}, 'Not found'),
      notice('error', 'This address is not complete or not valid. Please follow a link of the shop.'));
  const { page, value } = parsed;
  if (page === 'category') return categoryPage(shop, value);
  if (page === 'item') return itemPage(shop, value);
  if (page === 'search') return searchPage(shop, value);
  if (page === 'basket') return basketPage(shop);
  if (page === 'thanks') return thanksPage(shop);
  if (page === 'account') return accountPage(shop);
  if (page === 'page') return infoPage(shop, value);
  return startPage(shop);
}

async function showCategoryNav(shop) {
  const answer = await shop.catalogue.categories();
  show(document.getElementById('categories'), answer.ok ? categoryList(answer.categories) : null);
}

function onBasketPage() {
  return parseRoute(location.hash)?.page === 'basket';
}

async function start() {
  updateHeader();
  const loaded = await loadConfig();
  if (!loaded.ok) return show(view, notice('error', loaded.message));
  const settings = loaded.settings;
  if (settings.SHOP_NAME) {
    document.getElementById('shop-name').textContent = settings.SHOP_NAME;
    document.title = settings.SHOP_NAME;
  }
  const shop = {
    settings, view, catalogue: openCatalogue(settings), updateHeader,
    price: (amount) => priceText(settings, amount),
    refresh: () => route(shop),
    go: (hash) => { if (location.hash === hash) route(shop); else location.hash = hash; },
  };
  document.getElementById('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const words = formValues(event.target).words.trim();
    if (words) location.hash = `#/search/${encodeURIComponent(words)}`;
  });
  window.addEventListener('hashchange', () => route(shop));
  followBasket(() => {
    updateHeader();
    if (onBasketPage() && !checkoutRunning(view))
      basketPage(shop, { message: notice('info', 'Your basket was changed in another window.') });
  });
  followLogin(() => {
    const page = parseRoute(location.hash)?.page;
    if (page === 'account' || page === 'basket') route(shop);
    else updateHeader();
  });
  const resumed = resumeCheckout(settings).then((outcome) => {
    updateHeader();
    if (!outcome || !onBasketPage()) return;
    if (outcome.kind === 'stored') shop.go('#/thanks');
    else basketPage(shop);
  });
  await Promise.all([showCategoryNav(shop), route(shop), resumed]);
}

start();
