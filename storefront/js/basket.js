// The basket, kept in the browser's localStorage under a key of this shop's
// own address, so two shops on one web server keep two baskets, and every
// window of the shop sees the same one. A line is {id, name, label, price,
// qty}; one line per item and price option.

function key() {
  return 'tradewell-basket:' + location.pathname.replace(/[^/]*$/, '');
}

export function readBasket() {
  try {
    const lines = JSON.parse(localStorage.getItem(key()) || '[]');
    return Array.isArray(lines) ? lines.filter((line) => line && line.qty > 0) : [];
  } catch {
    return [];
  }
}

function write(lines) {
  localStorage.setItem(key(), JSON.stringify(lines));
}

export function addToBasket(item, option, qty) {
  const lines = readBasket();
  const same = lines.find((line) => line.id === item.id && line.label === option.label);
  if (same) same.qty += qty;
  else lines.push({ id: item.id, name: item.name, label: option.label, price: option.price, qty });
  write(lines);
}

export function setQuantity(index, qty) {
  const lines = readBasket();
  if (!lines[index]) return;
  if (qty > 0) lines[index].qty = qty;
  else lines.splice(index, 1);
  write(lines);
}

function sameLine(a, b) {
  return a.id === b.id && a.label === b.label;
}

export function sameLines(a, b) {
  return a.length === b.length &&
    a.every((line, i) => sameLine(line, b[i]) && line.qty === b[i].qty && line.price === b[i].price);
}

// Takes an ordered basket's lines out of the basket: what was added since
// (here or in another window) stays.
export function removeOrdered(ordered) {
  const lines = readBasket();
  for (const line of ordered) {
    const same = lines.find((kept) => sameLine(kept, line));
    if (same) same.qty -= line.qty;
  }
  write(lines.filter((line) => line.qty > 0));
}

// Calls `changed` when another window changes the basket.
export function followBasket(changed) {
  window.addEventListener('storage', (event) => {
    if (event.key === key() || event.key === null) changed();
  });
}

export function lineTitle(line) {
  return line.label ? `${line.name} (${line.label})` : line.name;
}

// Amounts in cents, to add up without rounding errors.
export function cents(amount) {
  return Math.round(amount * 100);
}

export function money(centsValue) {
  return (centsValue / 100).toFixed(2);
}

export function basketTotal(lines) {
  return lines.reduce((sum, line) => sum + cents(line.price) * line.qty, 0);
}
