// The catalogue, from one of two sources with the same interface:
//   categories()          -> {ok, categories: [name], message}
//   category(name)        -> {ok, items, message}
//   search(text)          -> {ok, items, message}   (any word, any case)
//   item(id)              -> {ok, item, message}    (item null when unknown)
//   items(ids)            -> {ok, items, message}   (those that exist)
// An item is {id, name, category, options: [{label, price}], line, desc,
// image, tax}. `desc` is the merchant's HTML description, `image` the
// address of its picture relative to the shop's pages (empty for none);
// everything else is plain text.
//
// fileCatalogue reads a page of the shop (CATALOGUE_FILE); tableCatalogue
// asks the shop program about a catalogue of items.dbf (CATALOGUE_TABLE).

import { send } from './protocol.js';

function words(text) {
  return text.split(/\s+/).filter((word) => word !== '');
}

export function fileCatalogue(path) {
  let loaded = null;
  async function data() {
    if (loaded) return loaded;
    try {
      const response = await fetch(path, { cache: 'no-store' });
      if (!response.ok) return { ok: false, message: `The catalogue could not be read (HTTP ${response.status}).` };
      loaded = { ok: true, ...(await response.json()) };
      return loaded;
    } catch {
      return { ok: false, message: 'The catalogue cannot be reached right now. Please try again later.' };
    }
  }
  return {
    async categories() {
      const d = await data();
      return d.ok ? { ok: true, categories: d.categories } : d;
    },
    async category(name) {
      const d = await data();
      return d.ok ? { ok: true, items: d.items.filter((item) => item.category === name) } : d;
    },
    async search(text) {
      const d = await data();
      if (!d.ok) return d;
      const wanted = words(text).map((word) => word.toUpperCase());
      const hit = (item) => [item.name, item.line, item.id].some(
        (field) => wanted.some((word) => field.toUpperCase().includes(word)));
      return { ok: true, items: d.items.filter(hit) };
    },
    async item(id) {
      const d = await data();
      return d.ok ? { ok: true, item: d.items.find((item) => item.id === id) || null } : d;
    },
    async items(ids) {
      const d = await data();
      return d.ok ? { ok: true, items: d.items.filter((item) => ids.includes(item.id)) } : d;
    },
  };
}

// One price option per positive price; labels come from the one-line
// description when it names as many choices ("100 g, 250 g or 500 g").
function priceOptions(prices, line) {
  const positive = prices.filter((price) => price > 0);
  const labels = line.split(/, | or /);
  return positive.map((price, i) => ({
    label: positive.length > 1 ? (labels.length === positive.length ? labels[i] : `Option ${i + 1}`) : '',
    price,
  }));
}

const PRICE = /-?\d+\.\d\d/g;

// Item blocks as the listing and search commands print them: identifier,
// name, the price line (a fourth price ends it, a fifth stands on the next
// line and an empty line follows), then "KEY = value" lines, then an empty line.
export function parseItemBlocks(lines, category) {
  const items = [];
  let i = 0;
  while (i < lines.length) {
    if (lines[i] === '') { i += 1; continue; }
    const id = lines[i];
    const name = lines[i + 1] ?? '';
    const priceLine = lines[i + 2] ?? '';
    i += 3;
    const prices = (priceLine.match(PRICE) || []).map(Number);
    if (prices.length >= 4) {
      if (/^\s*-?\d+\.\d\d$/.test(lines[i] ?? '')) prices.push(Number(lines[i++].trim()));
      if (lines[i] === '') i += 1;
    }
    const fields = {};
    for (; i < lines.length && lines[i] !== ''; i += 1) {
      const equals = lines[i].indexOf(' = ');
      if (equals > 0) fields[lines[i].slice(0, equals)] = lines[i].slice(equals + 3);
    }
    const line = fields.LINE || '';
    items.push({
      id, name, line,
      category: fields.CATEGORY ?? category ?? '',
      options: priceOptions(prices, line),
      desc: fields.DESC || '',
      image: fields.IMAGE || '',
      tax: Number(fields.TAX || 0),
    });
  }
  return items;
}

export function tableCatalogue(settings, catalogue) {
  async function askCategories() {
    const answer = await send(settings, 'DB_GETCATEGORYLIST', [catalogue]);
    if (!answer.ok) return answer;
    const count = Number(answer.lines[2]);
    return { ok: true, categories: answer.lines.slice(3, 3 + count) };
  }
  let categoryList = null;  // asked once per page (a failure is asked again)
  return {
    categories() {
      if (!categoryList) {
        categoryList = askCategories();
        categoryList.then((answer) => { if (!answer.ok) categoryList = null; });
      }
      return categoryList;
    },
    async category(name) {
      const answer = await send(settings, 'DB_GETCATEGORY', [catalogue, name]);
      if (!answer.ok) return answer;
      return { ok: true, items: parseItemBlocks(answer.lines.slice(2), name) };
    },
    async search(text) {
      const list = words(text);
      const fields = ['name', 'linedesc', 'catalogid'];
      const answer = await send(settings, 'DB_SEARCH',
        [String(fields.length), ...fields, String(list.length), ...list]);
      if (!answer.ok) return answer;
      return { ok: true, items: parseItemBlocks(answer.lines.slice(1)) };
    },
    async item(id) {
      const answer = await this.items([id]);
      return answer.ok ? { ok: true, item: answer.items[0] || null } : answer;
    },
    async items(ids) {
      const answer = await send(settings, 'DB_SEARCH_ID', [String(ids.length), ...ids]);
      if (!answer.ok) return answer;
      return { ok: true, items: parseItemBlocks(answer.lines.slice(1)) };
    },
  };
}

export function openCatalogue(settings) {
  if (settings.CATALOGUE_TABLE) return tableCatalogue(settings, settings.CATALOGUE_TABLE);
  return fileCatalogue(settings.CATALOGUE_FILE || 'data/catalogue.json');
}
