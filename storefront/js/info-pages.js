// The shop's own pages that the footer links to: contact, terms of sale and
// privacy. Each is a piece of HTML the merchant writes, pages/<name>.html,
// shown as it stands (like an item's description, the merchant's markup).

import { h, notice, show } from './dom.js';

const INFO_PAGES = [['contact', 'Contact'], ['terms', 'Terms of sale'], ['privacy', 'Privacy']];

export async function infoPage(shop, name) {
  const page = INFO_PAGES.find(([known]) => known === name);
  if (!page) return show(shop.view, h('h2', {}, 'Not found'), notice('error', 'The shop has no such page.'));
  let html = null;
  try {
    const response = await fetch(`pages/${name}.html`, { cache: 'no-store' });
    if (response.ok) html = await response.text();
  } catch {
    html = null;
  }
  if (html === null)
    return show(shop.view, h('h2', {}, page[1]), notice('error', 'This page cannot be read right now. Please try again later.'));
  const text = h('div', { class: 'info-page' });
  text.innerHTML = html;
  show(shop.view, h('h2', {}, page[1]), text);
}
