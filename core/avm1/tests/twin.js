// One program, two machines: `node twin.js run FILE` runs a small JavaScript
// program in node with `trace` printing a line; `node twin.js asm FILE`
// compiles the same program to the AVM1 assembler's text (a subset of the
// language: var, function, return, if, for, while, expressions, array and
// object literals, new, typeof, delete, for (var k in o)). `node twin.js asm -` reads standard
// input; `node twin.js asm FILE OUT` writes OUT.
'use strict';
const fs = require('fs');

function tokenize(src) {
  const toks = [];
  const puncts = ['>>>', '===', '!==', '==', '!=', '<=', '>=', '&&', '||', '++', '--', '+=', '-=', '*=', '<<', '>>',
    '{', '}', '(', ')', '[', ']', ';', ',', '.', '?', ':', '=', '<', '>', '+', '-', '*', '/', '%', '!', '&', '|', '^', '~'];
  let i = 0;
  while (i < src.length) {
    const c = src[i];
    if (/\s/.test(c)) { i++; continue; }
    if (src.startsWith('//', i)) { while (i < src.length && src[i] !== '\n') i++; continue; }
    if (src.startsWith('/*', i)) { i = src.indexOf('*/', i) + 2; continue; }
    if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(src[i + 1]))) {
      const m = /^(0x[0-9a-fA-F]+|[0-9]*\.?[0-9]+(e[+-]?[0-9]+)?)/i.exec(src.slice(i));
      toks.push({ t: 'num', v: Number(m[0]) }); i += m[0].length; continue;
    }
    if (c === '"' || c === "'") {
      let j = i + 1, s = '';
      while (src[j] !== c) {
        if (src[j] === '\\') {
          const e = src[j + 1];
          if (e === 'n') s += '\n'; else if (e === 't') s += '\t'; else if (e === 'r') s += '\r';
          else if (e === 'u') { s += String.fromCharCode(parseInt(src.substr(j + 2, 4), 16)); j += 4; }
          else if (e === 'x') { s += String.fromCharCode(parseInt(src.substr(j + 2, 2), 16)); j += 2; }
          else s += e;
          j += 2;
        } else s += src[j++];
      }
      toks.push({ t: 'str', v: s }); i = j + 1; continue;
    }
    if (/[A-Za-z_$]/.test(c)) {
      const m = /^[A-Za-z_$][A-Za-z0-9_$]*/.exec(src.slice(i));
      toks.push({ t: 'id', v: m[0] }); i += m[0].length; continue;
    }
    const p = puncts.find((q) => src.startsWith(q, i));
    if (!p) throw new Error('bad character ' + c);
    toks.push({ t: 'p', v: p }); i += p.length;
  }
  toks.push({ t: 'eof' });
  return toks;
}

function parse(src) {
  const toks = tokenize(src);
  let k = 0;
  const peek = () => toks[k];
  const is = (v) => toks[k].t !== 'str' && toks[k].v === v;
  const next = () => toks[k++];
  const expect = (v) => { if (!is(v)) throw new Error('expected ' + v + ' got ' + JSON.stringify(toks[k])); return next(); };
  const eat = (v) => (is(v) ? (next(), true) : false);

  function statement() {
    if (is('{')) { next(); const body = []; while (!eat('}')) body.push(statement()); return { k: 'block', body }; }
    if (is('var')) { next(); const decls = []; do { const n = next().v; decls.push({ n, e: eat('=') ? assign() : null }); } while (eat(',')); eat(';'); return { k: 'var', decls }; }
    if (is('function')) { next(); const n = next().v; const f = fn(); return { k: 'fun', n, f }; }
    if (is('return')) { next(); const e = is(';') || is('}') ? null : expr(); eat(';'); return { k: 'ret', e }; }
    if (is('if')) { next(); expect('('); const c = expr(); expect(')'); const a = statement(); const b = eat('else') ? statement() : null; return { k: 'if', c, a, b }; }
    if (is('while')) { next(); expect('('); const c = expr(); expect(')'); return { k: 'for', init: null, c, u: null, body: statement() }; }
    if (is('for')) {
      next(); expect('(');
      if (is('var') && toks[k + 2].t !== 'str' && toks[k + 2].v === 'in') {
        next(); const n = next().v; next(); const o = expr(); expect(')');
        return { k: 'forin', n, o, body: statement() };
      }
      const init = is(';') ? null : (is('var') ? statement() : { k: 'expr', e: expr() });
      if (init && init.k === 'expr') expect(';');
      const c = is(';') ? null : expr(); expect(';');
      const u = is(')') ? null : expr(); expect(')');
      return { k: 'for', init, c, u, body: statement() };
    }
    const e = expr(); eat(';'); return { k: 'expr', e };
  }
  function fn() {
    expect('('); const params = []; while (!eat(')')) { params.push(next().v); eat(','); }
    expect('{'); const body = []; while (!eat('}')) body.push(statement());
    return { params, body };
  }
  function expr() { return assign(); }
  function assign() {
    const l = ternary();
    for (const op of ['=', '+=', '-=', '*=']) if (is(op)) { next(); return { k: 'assign', op, l, r: assign() }; }
    return l;
  }
  function ternary() {
    const c = binary(0);
    if (eat('?')) { const a = assign(); expect(':'); const b = assign(); return { k: 'cond', c, a, b }; }
    return c;
  }
  const levels = [['||'], ['&&'], ['|'], ['^'], ['&'], ['==', '!=', '===', '!=='], ['<', '>', '<=', '>=', 'instanceof'],
    ['<<', '>>', '>>>'], ['+', '-'], ['*', '/', '%']];
  function binary(level) {
    if (level === levels.length) return unary();
    let l = binary(level + 1);
    while (peek().t !== 'str' && levels[level].includes(peek().v)) { const op = next().v; l = { k: 'bin', op, l, r: binary(level + 1) }; }
    return l;
  }
  function unary() {
    if (eat('delete')) return { k: 'del', e: unary() };
    for (const op of ['!', '-', '+', '~', 'typeof']) if (is(op)) { next(); return { k: 'un', op, e: unary() }; }
    if (is('++') || is('--')) { const op = next().v; return { k: 'assign', op: op === '++' ? '+=' : '-=', l: unary(), r: { k: 'num', v: 1 } }; }
    return postfix();
  }
  function postfix() {
    const e = call();
    if (is('++') || is('--')) return { k: 'post', op: next().v, e };
    return e;
  }
  function args() { const a = []; expect('('); while (!eat(')')) { a.push(assign()); eat(','); } return a; }
  function call() {
    let e;
    if (eat('new')) {
      let c = primary();
      while (is('.')) { next(); c = { k: 'mem', o: c, n: { k: 'str', v: next().v } }; }
      e = { k: 'new', c, a: is('(') ? args() : [] };
    } else e = primary();
    for (;;) {
      if (eat('.')) e = { k: 'mem', o: e, n: { k: 'str', v: next().v } };
      else if (eat('[')) { const n = expr(); expect(']'); e = { k: 'mem', o: e, n }; }
      else if (is('(')) e = { k: 'call', f: e, a: args() };
      else return e;
    }
  }
  function primary() {
    const t = next();
    if (t.t === 'num') return { k: 'num', v: t.v };
    if (t.t === 'str') return { k: 'str', v: t.v };
    if (t.t === 'id') {
      if (t.v === 'true' || t.v === 'false') return { k: 'lit', v: t.v };
      if (t.v === 'null' || t.v === 'undefined') return { k: 'lit', v: t.v };
      if (t.v === 'function') return { k: 'func', f: fn() };
      return { k: 'id', v: t.v };
    }
    if (t.v === '(') { const e = expr(); expect(')'); return e; }
    if (t.v === '[') { const el = []; while (!eat(']')) { el.push(assign()); eat(','); } return { k: 'arr', el }; }
    if (t.v === '{') {
      const props = [];
      while (!eat('}')) { const key = next().v; expect(':'); props.push({ key: String(key), v: assign() }); eat(','); }
      return { k: 'obj', props };
    }
    throw new Error('unexpected ' + JSON.stringify(t));
  }
  const body = [];
  while (peek().t !== 'eof') body.push(statement());
  return body;
}

function compile(src) {
  const out = [];
  let label = 0;
  const emit = (s) => out.push(s);
  const quote = (s) => '"' + Array.from(s).map((ch) => {
    const c = ch.codePointAt(0);
    if (ch === '"') return '\\"';
    if (ch === '\\') return '\\\\';
    if (ch === '\n') return '\\n';
    if (ch === '\r') return '\\r';
    if (ch === '\t') return '\\t';
    if (c < 32) return '\\x' + c.toString(16).padStart(2, '0');
    return ch;
  }).join('') + '"';
  const num = (v) => {
    if (Number.isNaN(v)) return 'NaN';
    if (v === Infinity) return 'Infinity';
    if (v === -Infinity) return '-Infinity';
    if (Number.isInteger(v) && Math.abs(v) < 2 ** 31) return String(v);
    return 'd:' + String(v);
  };
  const fresh = () => 'L' + label++;
  const binops = { '+': ['Add2'], '-': ['Subtract'], '*': ['Multiply'], '/': ['Divide'], '%': ['Modulo'], '<': ['Less2'],
    '>': ['Greater'], '<=': ['Greater', 'Not'], '>=': ['Less2', 'Not'], '==': ['Equals2'], '!=': ['Equals2', 'Not'],
    '===': ['StrictEquals'], '!==': ['StrictEquals', 'Not'], '&': ['BitAnd'], '|': ['BitOr'], '^': ['BitXor'],
    '<<': ['BitLShift'], '>>': ['BitRShift'], '>>>': ['BitURShift'], 'instanceof': ['InstanceOf'] };

  function store(l, valueGen, keep) {
    // Leaves the value on the stack when `keep`.
    if (l.k === 'id') {
      emit('Push ' + quote(l.v)); valueGen();
      if (keep) { emit('StoreRegister 0'); emit('SetVariable'); emit('Push r:0'); } else emit('SetVariable');
    } else if (l.k === 'mem') {
      gen(l.o); gen(l.n); valueGen();
      if (keep) { emit('StoreRegister 0'); emit('SetMember'); emit('Push r:0'); } else emit('SetMember');
    } else throw new Error('bad assignment target');
  }
  function gen(e, keep = true) {
    switch (e.k) {
      case 'num': emit('Push ' + num(e.v)); break;
      case 'str': emit('Push ' + quote(e.v)); break;
      case 'lit': emit('Push ' + e.v); break;
      case 'id': emit('Push ' + quote(e.v)); emit('GetVariable'); break;
      case 'mem': gen(e.o); gen(e.n); emit('GetMember'); break;
      case 'arr': for (let i = e.el.length - 1; i >= 0; i--) gen(e.el[i]); emit('Push ' + e.el.length); emit('InitArray'); break;
      case 'obj': for (const p of e.props) { emit('Push ' + quote(p.key)); gen(p.v); } emit('Push ' + e.props.length); emit('InitObject'); break;
      case 'func': func('', e.f); break;
      case 'del': gen(e.e.o); gen(e.e.n); emit('Delete'); break;
      case 'call': {
        for (let i = e.a.length - 1; i >= 0; i--) gen(e.a[i]);
        emit('Push ' + e.a.length);
        if (e.f.k === 'id') { emit('Push ' + quote(e.f.v)); emit('CallFunction'); }
        else if (e.f.k === 'mem') { gen(e.f.o); gen(e.f.n); emit('CallMethod'); }
        else { gen(e.f); emit('Push undefined'); emit('CallMethod'); }
        break;
      }
      case 'new': {
        for (let i = e.a.length - 1; i >= 0; i--) gen(e.a[i]);
        emit('Push ' + e.a.length);
        if (e.c.k === 'id') { emit('Push ' + quote(e.c.v)); emit('NewObject'); }
        else { gen(e.c.o); gen(e.c.n); emit('NewMethod'); }
        break;
      }
      case 'un':
        if (e.op === '-' && e.e.k === 'num') { emit('Push ' + num(-e.e.v)); break; }
        if (e.op === '-') { emit('Push 0'); gen(e.e); emit('Subtract'); break; }
        gen(e.e);
        if (e.op === '!') emit('Not');
        else if (e.op === '+') emit('ToNumber');
        else if (e.op === '~') { emit('Push -1'); emit('BitXor'); }
        else emit('TypeOf');
        break;
      case 'bin':
        if (e.op === '&&' || e.op === '||') {
          const end = fresh();
          gen(e.l); emit('PushDuplicate'); if (e.op === '&&') emit('Not'); emit('If ' + end); emit('Pop'); gen(e.r); emit(end + ':');
          break;
        }
        gen(e.l); gen(e.r); for (const a of binops[e.op]) emit(a);
        break;
      case 'cond': {
        const other = fresh(), end = fresh();
        gen(e.c); emit('Not'); emit('If ' + other); gen(e.a); emit('Jump ' + end); emit(other + ':'); gen(e.b); emit(end + ':');
        break;
      }
      case 'assign':
        store(e.l, () => {
          if (e.op === '=') gen(e.r);
          else { gen(e.l); gen(e.r); emit(e.op === '+=' ? 'Add2' : e.op === '-=' ? 'Subtract' : 'Multiply'); }
        }, keep);
        return;
      case 'post':
        if (keep) gen(e.e);
        store(e.e, () => { gen(e.e); emit(e.op === '++' ? 'Increment' : 'Decrement'); }, false);
        return;
      default: throw new Error('cannot compile ' + e.k);
    }
    if (!keep) emit('Pop');
  }
  function func(name, f) {
    emit('DefineFunction ' + (name ? quote(name) + ' ' : '') + '(' + f.params.join(', ') + ') {');
    block(f.body);
    emit('}');
  }
  function block(body) {
    for (const s of body) if (s.k === 'fun') func(s.n, s.f);
    for (const s of body) if (s.k !== 'fun') stmt(s);
  }
  function stmt(s) {
    switch (s.k) {
      case 'block': block(s.body); break;
      case 'var':
        for (const d of s.decls) {
          emit('Push ' + quote(d.n));
          if (d.e) { gen(d.e); emit('DefineLocal'); } else emit('DefineLocal2');
        }
        break;
      case 'fun': func(s.n, s.f); break;
      case 'ret': if (s.e) gen(s.e); else emit('Push undefined'); emit('Return'); break;
      case 'expr': gen(s.e, false); break;
      case 'if': {
        const other = fresh(), end = fresh();
        gen(s.c); emit('Not'); emit('If ' + other); stmt(s.a); emit('Jump ' + end); emit(other + ':');
        if (s.b) stmt(s.b);
        emit(end + ':');
        break;
      }
      case 'for': {
        const top = fresh(), end = fresh();
        if (s.init) stmt(s.init);
        emit(top + ':');
        if (s.c) { gen(s.c); emit('Not'); emit('If ' + end); }
        stmt(s.body);
        if (s.u) gen(s.u, false);
        emit('Jump ' + top);
        emit(end + ':');
        break;
      }
      case 'forin': {
        // Enumerate2 leaves null under the names.
        const top = fresh(), end = fresh();
        emit('Push ' + quote(s.n)); emit('DefineLocal2');
        gen(s.o); emit('Enumerate2');
        emit(top + ':');
        emit('StoreRegister 0'); emit('Push null'); emit('Equals2'); emit('If ' + end);
        emit('Push ' + quote(s.n)); emit('Push r:0'); emit('SetVariable');
        stmt(s.body);
        emit('Jump ' + top);
        emit(end + ':');
        break;
      }
      default: throw new Error('cannot compile statement ' + s.k);
    }
  }
  block(parse(src));
  return out.join('\n') + '\n';
}

// Node's side: trace, and the AVM1 sort options over node's sort (programs
// sort distinct keys, so stability does not show).
function install() {
  globalThis.trace = (s) => console.log(String(s));
  Object.assign(Array, { CASEINSENSITIVE: 1, DESCENDING: 2, UNIQUESORT: 4, RETURNINDEXEDARRAY: 8, NUMERIC: 16 });
  const plainSort = Array.prototype.sort;
  const compareBy = (o) => (a, b) => {
    let r;
    if ((o & 16) && typeof a === 'number' && typeof b === 'number') r = a < b ? -1 : a > b ? 1 : 0;
    else {
      let x = String(a), y = String(b);
      if (o & 1) { x = x.toLowerCase(); y = y.toLowerCase(); }
      r = x < y ? -1 : x > y ? 1 : 0;
    }
    return o & 2 ? -r : r;
  };
  Array.prototype.sort = function (f, o) {
    if (typeof f === 'function') return plainSort.call(this, f);
    return plainSort.call(this, compareBy(typeof f === 'number' ? f : 0));
  };
  Array.prototype.sortOn = function (names, options) {
    const list = Array.isArray(names) ? names : [names];
    const opts = list.map((_, i) => (Array.isArray(options) ? options[i] : options) | 0);
    return plainSort.call(this, (a, b) => {
      if (typeof a !== 'object' || typeof b !== 'object') return compareBy(opts[0])(a, b);
      for (let i = 0; i < list.length; i++) {
        const r = compareBy(opts[i])(a[list[i]], b[list[i]]);
        if (r) return r;
      }
      return 0;
    });
  };
}

module.exports = { compile, install };

if (require.main === module) {
  const [mode, file, out] = process.argv.slice(2);
  const src = fs.readFileSync(file === '-' ? 0 : file, 'utf8');
  if (mode === 'asm') {
    if (out) fs.writeFileSync(out, compile(src));
    else process.stdout.write(compile(src));
  } else {
    install();
    require('vm').runInThisContext(src);
  }
}
