// Building the page. Text always goes in as text (textContent), never as
// markup: h('p', {}, userText) shows userText literally, whatever it holds.

export function h(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
    else if (value !== false && value !== null && value !== undefined) node.setAttribute(name, value === true ? '' : value);
  }
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

export function show(container, ...children) {
  container.replaceChildren(...children.flat(Infinity).filter((child) => child));
}

// A message box: kind is "error" or "info".
export function notice(kind, text) {
  return h('p', { class: `notice ${kind}`, role: kind === 'error' ? 'alert' : 'status' }, text);
}

export function formValues(form) {
  return Object.fromEntries(new FormData(form).entries());
}

export function link(hash, text, attributes = {}) {
  return h('a', { href: hash, ...attributes }, text);
}

// A labelled input; `extra` are further attributes of the input.
export function field(name, label, value = '', type = 'text', extra = {}) {
  return h('label', {}, h('span', {}, label), h('input', { name, type, value, ...extra }));
}

// A form whose submission runs `handler(values, form)` once at a time: the
// button is disabled at once, so a second click does nothing. The handler
// resolves to what the form's status line shows (null for nothing); it
// checks the values itself and says in the page what to change.
export function busyForm(form, handler) {
  const status = h('div', { class: 'form-status' });
  form.noValidate = true;
  form.append(status);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const button = form.querySelector('button[type=submit]');
    if (button.disabled) return;
    button.disabled = true;
    show(status, notice('info', 'One moment…'));
    try {
      show(status, await handler(formValues(form), form));
    } finally {
      button.disabled = false;
    }
  });
  return form;
}
