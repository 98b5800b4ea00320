// The catalogue's views: the start page with the categories, a category,
// a search, an item page; each item with its picture and a form that puts
// it into the basket. `shop` is the storefront's context (storefront.js).

import { addToBasket } from './basket.js';
import { h, link, notice, show } from './dom.js';

function categoryHash(name) {
  return `#/category/${encodeURIComponent(name)}`;
}

function itemHash(item) {
  return `#/item/${encodeURIComponent(item.id)}`;
}

function picture(item, size) {
  if (!item.image) return h('div', { class: `picture ${size} none`, 'aria-hidden': 'true' });
  return h('img', {
    class: `picture ${size}`, src: item.image, alt: size === 'large' ? item.name : '', loading: 'lazy',
    width: size === 'large' ? 320 : 96, height: size === 'large' ? 320 : 96,
  });
}

function orderForm(shop, item) {
  const options = item.options;
  if (!options.length) return h('p', {}, 'Not for sale at the moment.');
  const select = options.length > 1
    ? h('select', { name: 'option', 'aria-label': `Choice for ${item.name}` },
      options.map((option, i) => h('option', { value: i }, `${option.label}: ${shop.price(option.price)}`)))
    : null;
  const quantity = h('input', {
    type: 'number', name: 'qty', min: 1, max: 999, value: 1, inputmode: 'numeric', 'aria-label': `Quantity of ${item.name}`,
  });
  const status = h('span', { class: 'added', role: 'status' });
  return h('form', {
    class: 'add',
    onsubmit: (event) => {
      event.preventDefault();
      const qty = Math.floor(Number(quantity.value));
      if (!(qty >= 1 && qty <= 999)) { status.textContent = 'Please give a quantity from 1 to 999.'; return; }
      addToBasket(item, options[select ? Number(select.value) : 0], qty);
      shop.updateHeader();
      status.textContent = `${qty} added to the basket.`;
    },
  }, select, options.length === 1 ? h('span', { class: 'price' }, shop.price(options[0].price)) : null,
  quantity, h('button', { type: 'submit', 'aria-label': `Add ${item.name} to basket` }, 'Add to basket'), status);
}

function itemCard(shop, item) {
  return h('article', { class: 'item' },
    h('a', { href: itemHash(item), tabindex: -1, 'aria-hidden': 'true' }, picture(item, 'small')),
    h('div', { class: 'about' },
      h('h3', {}, link(itemHash(item), item.name)),
      item.line ? h('p', { class: 'line' }, item.line) : null,
      orderForm(shop, item)));
}

function itemList(shop, title, items) {
  return [h('h2', {}, title),
    items.length ? h('div', { class: 'items' }, items.map((item) => itemCard(shop, item))) : notice('info', 'No items found.')];
}

export function categoryList(categories) {
  return h('ul', {}, categories.map((name) => h('li', {}, link(categoryHash(name), name || '(other)'))));
}

export async function startPage(shop) {
  const answer = await shop.catalogue.categories();
  if (!answer.ok) return show(shop.view, h('h2', {}, 'Welcome'), notice('error', answer.message));
  const list = categoryList(answer.categories);
  list.className = 'category-list';
  show(shop.view, h('h2', {}, 'Welcome'), h('p', {}, 'Choose a category:'), list);
}

export async function categoryPage(shop, name) {
  const answer = await shop.catalogue.category(name);
  show(shop.view, answer.ok ? itemList(shop, name || '(other)', answer.items)
    : [h('h2', {}, name), notice('error', answer.message)]);
}

export async function searchPage(shop, text) {
  const answer = await shop.catalogue.search(text);
  const title = `Search: ${text}`;
  show(shop.view, answer.ok ? itemList(shop, title, answer.items) : [h('h2', {}, title), notice('error', answer.message)]);
}

export async function itemPage(shop, id) {
  const answer = await shop.catalogue.item(id);
  if (!answer.ok) return show(shop.view, notice('error', answer.message));
  const item = answer.item;
  if (!item) return show(shop.view, h('h2', {}, 'Not found'), notice('error', `There is no item "${id}".`));
  // The HTML description is the merchant's own markup; nothing else is.
  const description = h('div', { class: 'description' });
  description.innerHTML = item.desc;
  show(shop.view, h('article', { class: 'item-page' },
    h('p', { class: 'crumbs' }, link(categoryHash(item.category), item.category)),
    h('h2', {}, item.name),
    picture(item, 'large'),
    h('div', { class: 'about' },
      h('p', { class: 'id' }, `Item number ${item.id}`),
      item.line ? h('p', { class: 'line' }, item.line) : null, description,
      item.tax > 0 ? h('p', { class: 'tax' }, `Prices include ${item.tax} % VAT.`) : null,
      orderForm(shop, item))));
}
