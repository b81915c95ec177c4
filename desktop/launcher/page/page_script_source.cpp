/*
 * Holds the script that links the page to the launcher. It returns at once on another origin;
 * otherwise it sets up window.interop for the page and pennon functions for replies. Page calls go
 * through post, which joins its arguments with line breaks into the message read_page_message
 * splits. Two pieces of state tie the parts together: starting, the games being started by
 * address, and form, the open report dialog or null. Launches fill the first, and pennonStarting,
 * a timer or a return from the page cache empties it. Report replies are dropped while form is
 * null.
 */
#include "desktop/launcher/page/page_script_source.hpp"

namespace pennon_launcher {

// Runs at the start of every main-frame document. The capitalised names are
// replaced before the text reaches the web view (see page_script.cpp).
std::string_view page_script_source() {
    // In a raw string, backslashes reach JavaScript untouched, and the text must not contain the
    // closing delimiter. A capitalised name may stand only where its value belongs, since
    // replacement ignores context. Arguments to post are positional: null becomes an empty line,
    // and a line break inside one would shift the rest, so reports go as JSON. play ignores an
    // address already in starting, so a double click starts one game; the entry goes after 32000
    // ms if nothing clears it sooner. Names in GAME_URLS win over the page's gameWindows. Adders
    // check for their element's id, so running one twice adds nothing.
    static constexpr std::string_view text = R"JS((function () {
  'use strict';
  if (window.location.origin !== LAUNCHER_ORIGIN) return;
  var gameUrls = GAME_URLS;
  var reportReasons = REPORT_REASONS;
  var starting = new Map();

  function post() {
    var lines = Array.prototype.slice.call(arguments).map(function (l) { return l == null ? '' : String(l); });
    try { window.webkit.messageHandlers.ipc.postMessage(lines.join('\n')); } catch (e) {}
  }
  function resolve(address) { return new URL(address, window.location.href).href; }
  function game(name) {
    if (Object.prototype.hasOwnProperty.call(gameUrls, name)) return resolve(gameUrls[name]);
    var windows = window.gameWindows;
    if (windows && Object.prototype.hasOwnProperty.call(windows, name) && windows[name] && windows[name].url)
      return resolve(windows[name].url);
    return null;
  }
  function gameName(name) {
    var el = document.getElementById(name);
    if (!el) return '';
    return (el.textContent || '').replace(/\s+/g, ' ').trim();
  }
  function root() { return document.documentElement; }
  function whenReady(fn) {
    if (document.readyState !== 'loading') fn();
    else document.addEventListener('DOMContentLoaded', fn);
  }

  function redrawStarting() {
    var r = root();
    if (!r) return;
    r.classList.toggle('pennon-starting', starting.size > 0);
    var note = document.getElementById('pennon-starting');
    if (starting.size === 0) { if (note) note.remove(); return; }
    if (!document.getElementById('pennon-starting-style')) {
      var style = document.createElement('style');
      style.id = 'pennon-starting-style';
      style.textContent =
        '#pennon-starting{position:fixed;left:50%;top:50%;transform:translate(-50%,-50%);' +
        'z-index:2147483647;pointer-events:none;display:flex;flex-direction:column;gap:10px;' +
        'padding:16px 22px;border-radius:12px;background:rgba(12,12,16,0.88);color:#fff;' +
        'font:600 16px/1.3 system-ui,sans-serif}' +
        '#pennon-starting>div{display:flex;flex-direction:row;align-items:center;gap:12px}' +
        '#pennon-starting>div::before{content:"";width:18px;height:18px;box-sizing:border-box;' +
        'border:3px solid rgba(255,255,255,0.25);border-top-color:#fff;border-radius:50%;' +
        'animation:pennon-spin 0.8s linear infinite}' +
        '@keyframes pennon-spin{to{transform:rotate(360deg)}}' +
        'html.pennon-starting, html.pennon-starting *{cursor:progress !important}';
      (document.head || r).appendChild(style);
    }
    if (!note) {
      note = document.createElement('div');
      note.id = 'pennon-starting';
      note.setAttribute('role', 'status');
      (document.body || r).appendChild(note);
    }
    while (note.firstChild) note.removeChild(note.firstChild);
    starting.forEach(function (entry) {
      var line = document.createElement('div');
      line.textContent = 'Starting ' + (entry.name || 'the game') + '\u2026';
      note.appendChild(line);
    });
  }

  window.pennonStarting = function (address, name, on) {
    var entry = starting.get(address);
    if (entry) clearTimeout(entry.timer);
    if (on) {
      var timer = setTimeout(function () { window.pennonStarting(address, null, false); }, STARTING_TIMEOUT_MS);
      starting.set(address, { name: name || (entry && entry.name) || '', timer: timer });
    } else {
      starting.delete(address);
    }
    redrawStarting();
  };

  window.addEventListener('pageshow', function (e) {
    if (!e.persisted || starting.size === 0) return;
    starting.forEach(function (entry) { clearTimeout(entry.timer); });
    starting.clear();
    redrawStarting();
  });

  function play(address, name, key) {
    if (starting.has(address)) return;
    window.pennonStarting(address, name, true);
    post('play', address, name || '', key || '');
  }

  window.interop = {
    clientVersion: function () { return INTEROP_VERSION; },
    setGameWindows: function (games) {
      var lines = ['games'];
      Object.keys(games || {}).forEach(function (key) {
        var shown = gameName(key);
        if (shown && game(key)) lines.push(key + '\t' + shown);
      });
      post.apply(null, lines);
    },
    launchGame: function (name) {
      var address = game(name);
      if (address) play(address, gameName(name), name);
    },
    launchKV: function (address) { play(resolve(address), gameName('kv-button'), 'kv'); },
    launch3D: function () {
      var address = game('lrvx');
      if (address) post('open', address);
    },
    openExternalURL: function (address) { post('open', resolve(address)); },
    clearCookies: function () { post('clear'); },
    clearCache: function () { post('clear'); },
    launchUpdateLink: function () {}
  };

  function cogPanel() { return document.querySelector('#clearOptions .panel-body'); }

  function checkboxAdder(id, label, tooltip, command, initial) {
    return function () {
      var panel = cogPanel();
      if (!panel || document.getElementById(id)) return;
      var holder = document.createElement('label');
      holder.setAttribute('style', 'display:block; margin:6px 0 0; font-weight:normal; cursor:pointer');
      if (tooltip) holder.title = tooltip;
      var box = document.createElement('input');
      box.type = 'checkbox';
      box.id = id;
      box.checked = initial;
      box.style.marginRight = '6px';
      box.addEventListener('change', function () { post(command, box.checked ? 'on' : 'off'); });
      holder.appendChild(box);
      holder.appendChild(document.createTextNode(label));
      panel.appendChild(holder);
    };
  }
  function setter(id) {
    return function (value) {
      var box = document.getElementById(id);
      if (box) box.checked = !!value;
    };
  }
  window.pennonSmoothMotion = setter('pennon-smooth-motion');
  window.pennonAutoScale = setter('pennon-auto-scale');
  window.pennonSofterEdges = setter('pennon-softer-edges');
  window.pennonExitToTray = setter('pennon-exit-to-tray');

  var trayTip = 'Closing the launcher\'s window hides it in the tray and keeps it running. ' +
    'Off: closing the window quits the launcher.';
  if (/linux/i.test(navigator.platform || '')) trayTip += ' Needs a system tray; without one, closing the window always quits.';
  var adders = [
    checkboxAdder('pennon-smooth-motion', 'Smooth Motion', null, 'smooth-motion', SMOOTH_MOTION),
    checkboxAdder('pennon-auto-scale', 'Lower resolution when slow',
      'When the game can\'t keep up, draw it at a lower resolution until it can.', 'auto-scale', AUTO_SCALE),
    checkboxAdder('pennon-exit-to-tray', 'Exit minimizes to Tray', trayTip, 'exit-to-tray', EXIT_TO_TRAY),
    checkboxAdder('pennon-softer-edges', 'Softer edges (faster)',
      'Smooths edges with fewer samples so the game draws faster. Edges look a little rougher.', 'softer-edges',
      SOFTER_EDGES)
  ];

  var form = null;

  function reportGames() {
    var keys = [];
    Object.keys(gameUrls).concat(Object.keys(window.gameWindows || {})).forEach(function (key) {
      if (keys.indexOf(key) < 0 && game(key)) keys.push(key);
    });
    return keys;
  }
  function addReportStyle() {
    if (document.getElementById('pennon-report-style')) return;
    var style = document.createElement('style');
    style.id = 'pennon-report-style';
    style.textContent =
      '#pennon-report-backdrop{position:fixed;inset:0;z-index:2147483647;background:rgba(0,0,0,0.55);' +
      'display:flex;align-items:center;justify-content:center;font:14px/1.4 system-ui,sans-serif}' +
      '#pennon-report{box-sizing:border-box;width:min(440px,calc(100vw - 32px));max-height:94vh;overflow:auto;' +
      'padding:18px 20px;border-radius:12px;background:rgba(18,18,24,0.97);color:#fff;color-scheme:dark}' +
      '#pennon-report h2{font-size:18px;font-weight:600;margin:0}' +
      '#pennon-report label{display:block;font-weight:bold;margin:10px 0 4px}' +
      '#pennon-report select,#pennon-report textarea,#pennon-report input{box-sizing:border-box;width:100%;' +
      'padding:6px 8px;border-radius:6px;border:1px solid rgba(255,255,255,0.25);background:#23232c;color:#fff}' +
      '#pennon-report select{appearance:none;-webkit-appearance:none;background-repeat:no-repeat;' +
      'background-position:right 10px center;background-size:12px 8px;background-image:url("data:image/svg+xml,' +
      '%3Csvg xmlns=\'http://www.w3.org/2000/svg\' width=\'12\' height=\'8\'%3E%3Cpath d=\'M1 1l5 5 5-5\' ' +
      'stroke=\'white\' stroke-width=\'2\' fill=\'none\'/%3E%3C/svg%3E")}' +
      '#pennon-report textarea{height:96px;resize:vertical}' +
      '#pennon-report .note{font-size:12px;opacity:0.7}' +
      '#pennon-report pre{font:11px monospace;max-height:160px;overflow:auto;white-space:pre-wrap}' +
      '#pennon-report .status{padding:8px 10px;background:rgba(255,255,255,0.08)}' +
      '#pennon-report .buttons{text-align:right}' +
      '#pennon-report button{font-weight:bold;padding:7px 18px;border-radius:6px;border:0;color:#fff;' +
      'background:rgba(255,255,255,0.14);margin-left:8px}' +
      '#pennon-report button.send{background:#2f7de1}' +
      '#pennon-report button:disabled{opacity:0.45}';
    (document.head || root()).appendChild(style);
  }
  function element(tag, props, parent) {
    var el = document.createElement(tag);
    Object.keys(props || {}).forEach(function (k) { el[k] = props[k]; });
    if (parent) parent.appendChild(el);
    return el;
  }
  function labelFor(text, id, parent) {
    var l = element('label', { textContent: text }, parent);
    l.htmlFor = id;
    return l;
  }

  function openReport(key) {
    if (document.getElementById('pennon-report-backdrop')) return;
    addReportStyle();
    var backdrop = element('div', { id: 'pennon-report-backdrop' });
    var box = element('div', { id: 'pennon-report' }, backdrop);
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-label', 'Report a problem');
    element('h2', { textContent: 'Report a problem' }, box);
    labelFor('Which game?', 'pennon-report-game', box);
    var gameSelect = element('select', { id: 'pennon-report-game' }, box);
    var keys = reportGames();
    keys.forEach(function (k) { element('option', { value: k, textContent: gameName(k) || k }, gameSelect); });
    if (key != null && keys.indexOf(key) >= 0) gameSelect.value = key;
    else if (keys.length) gameSelect.value = keys[0];
    labelFor('What went wrong?', 'pennon-report-reason', box);
    var reasonSelect = element('select', { id: 'pennon-report-reason' }, box);
    reportReasons.forEach(function (r) { element('option', { value: r[0], textContent: r[1] }, reasonSelect); });
    labelFor('Describe the problem', 'pennon-report-text', box);
    var text = element('textarea', { id: 'pennon-report-text', maxLength: 1000,
      placeholder: 'What happened? What were you doing? Any details help.' }, box);
    var counter = element('div', { className: 'note' }, box);
    labelFor('Character name (optional)', 'pennon-report-character', box);
    var character = element('input', { id: 'pennon-report-character', type: 'text', maxLength: 100 }, box);
    var details = element('details', {}, box);
    element('summary', { textContent: 'What\'s sent' }, details);
    var preview = element('pre', {}, details);
    var status = element('div', { id: 'pennon-report-status', className: 'status', hidden: true }, box);
    element('div', { className: 'note', textContent: 'The report has your PC\'s hardware and graphics details, ' +
      'and the end of the game\'s log. Nothing is sent until you press Send.' }, box);
    var buttons = element('div', { className: 'buttons' }, box);
    var cancel = element('button', { id: 'pennon-report-cancel', type: 'button', textContent: 'Cancel' }, buttons);
    var send = element('button', { id: 'pennon-report-send', type: 'button', className: 'send', textContent: 'Send' },
      buttons);

    form = { backdrop: backdrop, gameSelect: gameSelect, reasonSelect: reasonSelect, text: text,
      character: character, counter: counter, details: details, preview: preview, status: status,
      cancel: cancel, send: send, sending: false, sent: false, fields: null };

    function refresh() {
      var other = reasonSelect.value === 'other';
      counter.textContent = text.value.length + ' / 1000' + (other ? ' (needed for Other)' : '');
      send.disabled = form.sending || form.sent || keys.length === 0 || (other && text.value.trim() === '');
    }
    function showPreview() {
      if (!form.fields) { preview.textContent = ''; return; }
      preview.textContent = form.fields.map(function (f) {
        var value = f[1];
        if (f[0] === 'problemDesc') value = text.value;
        else if (f[0] === 'gamechar') value = character.value;
        return f[0] + ': ' + value;
      }).join('\n\n');
    }
    function askPreview() {
      if (!details.open) return;
      form.fields = null;
      showPreview();
      post('report-preview', JSON.stringify({ game: gameSelect.value, reason: reasonSelect.value }));
    }
    function close() {
      backdrop.remove();
      form = null;
    }
    form.refresh = refresh;
    form.showPreview = showPreview;
    text.addEventListener('input', function () { refresh(); showPreview(); });
    character.addEventListener('input', showPreview);
    reasonSelect.addEventListener('change', function () { refresh(); askPreview(); });
    gameSelect.addEventListener('change', askPreview);
    details.addEventListener('toggle', askPreview);
    cancel.addEventListener('click', close);
    backdrop.addEventListener('keydown', function (e) { if (e.key === 'Escape') close(); });
    send.addEventListener('click', function () {
      form.sending = true;
      send.disabled = true;
      status.hidden = false;
      status.textContent = 'Sending\u2026';
      post('report', JSON.stringify({ game: gameSelect.value, reason: reasonSelect.value,
        description: text.value, gamechar: character.value }));
    });
    refresh();
    (document.body || root()).appendChild(backdrop);
    text.focus();
  }

  window.pennonReport = function (key) { openReport(key); };
  window.pennonReportPreview = function (result) {
    if (!form || !result) return;
    if (result.game !== form.gameSelect.value || result.reason !== form.reasonSelect.value) return;
    form.fields = result.fields || [];
    form.showPreview();
  };
  window.pennonReportDone = function (result) {
    if (!form) return;
    result = result || {};
    var shown;
    if (result.status === 'sent') shown = result.id != null ? 'Sent: #' + result.id + '. Thank you!' : 'Sent. Thank you!';
    else if (result.status === 'wait') shown = 'Please wait a few minutes before sending another report.';
    else if (result.status === 'busy') shown = 'The report server is busy, try again in a few minutes.';
    else shown = 'Couldn\'t send the report: ' + (result.message || 'unknown error');
    form.status.hidden = false;
    form.status.textContent = shown;
    if (result.status === 'sent') {
      form.sent = true;
      form.send.disabled = true;
      form.cancel.textContent = 'Close';
    } else {
      form.sending = false;
      form.refresh();
    }
  };

  adders.push(function () {
    var panel = cogPanel();
    if (!panel || document.getElementById('pennon-report-open')) return;
    var link = element('a', { id: 'pennon-report-open', href: '#', textContent: 'Report a problem' }, panel);
    link.setAttribute('style', 'display:block; margin:8px 0 0; cursor:pointer');
    link.addEventListener('click', function (e) { e.preventDefault(); openReport(null); });
  });

  document.addEventListener('click', function (e) {
    var t = e.target;
    if (!t || !t.closest || !t.closest('#cog')) return;
    post('smooth-motion');
    post('auto-scale');
    post('softer-edges');
    post('exit-to-tray');
  }, true);

  adders.forEach(whenReady);
})();
)JS";
    // The view stays valid for the whole run because the text is static. Replies must fit the
    // script's state: a preview is used only if its game and reason still match the two selects,
    // so a late answer can't replace a newer one. In a finished report, status "sent" keeps Send
    // disabled, while any other status enables it again for another try. A click on the cog posts
    // the four switch commands without a value, and the pennon setters then tick or clear the
    // boxes that exist.
    return text;
}

}  // namespace pennon_launcher
