// The customer's account page: log in or sign up, or, when logged in, the
// customer's details and orders.

import { currentCustomer, logIn, logOut, signUp, updateDetails } from './account.js';
import { DETAIL_FIELDS } from './checks.js';
import { busyForm, field, h, notice, show } from './dom.js';
import { listOrders } from './orders.js';
import { orderSection } from './order-view.js';

function credentialFields(newAccount) {
  return [field('userid', 'User name', '', 'text', { maxlength: 20, required: true, autocomplete: 'username' }),
    field('password', 'Password', '', 'password',
      { maxlength: 20, required: true, autocomplete: newAccount ? 'new-password' : 'current-password' })];
}

const AUTOCOMPLETE = {
  name: 'name', email: 'email', address: 'street-address', zip: 'postal-code', city: 'address-level2',
  country: 'country-name', phone: 'tel',
};

function detailFields(details = {}) {
  return DETAIL_FIELDS.map(([name, label, , required]) => field(name, required ? label : `${label} (optional)`,
    details[name] || '', name === 'email' ? 'email' : name === 'phone' ? 'tel' : 'text',
    { required, autocomplete: AUTOCOMPLETE[name], 'aria-label': label }));
}

function loggedOutPage(shop) {
  const login = busyForm(h('form', { 'aria-label': 'Log in' }, h('h3', {}, 'Log in'), credentialFields(false),
    h('button', { type: 'submit' }, 'Log in')), async (values) => {
    const answer = await logIn(shop.settings, values.userid, values.password);
    if (answer.ok) { shop.refresh(); return null; }
    return notice('error', answer.message);
  });
  const signup = busyForm(h('form', { 'aria-label': 'Sign up' }, h('h3', {}, 'New customer'), credentialFields(true),
    detailFields(), h('button', { type: 'submit' }, 'Sign up')), async (values) => {
    const answer = await signUp(shop.settings, values.userid, values.password, values);
    if (answer.ok) { shop.refresh(); return null; }
    return notice('error', answer.message);
  });
  show(shop.view, h('h2', {}, 'Your account'), h('div', { class: 'columns' }, login, signup));
}

export async function accountPage(shop) {
  const customer = currentCustomer();
  if (!customer) return loggedOutPage(shop);
  const details = busyForm(h('form', { 'aria-label': 'Your details' }, h('h3', {}, 'Your details'),
    detailFields(customer.details), h('button', { type: 'submit' }, 'Save details')), async (values) => {
    const answer = await updateDetails(shop.settings, currentCustomer(), values);
    return answer.ok ? notice('info', 'Your details are saved.') : notice('error', answer.message);
  });
  const orders = h('div', { class: 'orders' }, notice('info', 'Loading your orders…'));
  show(shop.view, h('h2', {}, `Your account: ${customer.userid}`),
    h('p', { class: 'greeting' }, `Logged in as ${customer.details.name || customer.userid}.`,
      h('button', { type: 'button', class: 'secondary', onclick: () => { logOut(); shop.refresh(); } }, 'Log out')),
    details, h('h3', {}, 'Your orders'), orders);
  const answer = await listOrders(shop.settings, customer.userid);
  if (!answer.ok) return show(orders, notice('error', answer.message));
  const newestFirst = [...answer.orders].reverse();
  show(orders, newestFirst.length ? newestFirst.map((order) => orderSection(shop.settings, order)) : notice('info', 'No orders yet.'));
}
