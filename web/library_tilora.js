// The page's functions the game calls (engine/platform/WebPage.cpp); linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL's audio resumes its context at the first touch, click or key through these two.
  tilora_js_published__deps: ['$autoResumeAudioContext', '$dynCall'],
  tilora_js_published: function(driver) {
    if (Module.tiloraPublished) Module.tiloraPublished(!!driver);
  },

  // The canvas's box in the page's CSS pixels: left, top, width, height.
  tilora_js_canvas_box: function(which) {
    var c = document.getElementById('canvas');
    if (!c) return NaN;
    var r = c.getBoundingClientRect();
    return [r.left + window.scrollX, r.top + window.scrollY, r.width, r.height][which];
  },

  // The safe area's insets in CSS pixels: top, right, bottom, left. A fixed probe whose padding
  // is env(safe-area-inset-*) (zero where the browser has no such area) is read each time, so a
  // turn of the phone gives the new ones.
  tilora_js_safe_area: function(which) {
    var p = document.getElementById('safe-area-probe');
    if (!p) {
      p = document.createElement('div');
      p.id = 'safe-area-probe';
      p.setAttribute('aria-hidden', 'true');
      p.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
      document.body.appendChild(p);
    }
    var cs = getComputedStyle(p);
    var v = [cs.paddingTop, cs.paddingRight, cs.paddingBottom, cs.paddingLeft][which];
    return parseFloat(v) || 0;
  },

  // The pixel ratio SDL sizes the canvas's backing store by, at most 2: a phone at ratio 3 would
  // draw 2.25 times the pixels of ratio 2 in every frame for little a player sees on a small
  // screen. Text and art are still drawn at the backing store's own size, so they stay sharp.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },

  tilora_js_first_frame: function() {
    if (window.performance && performance.mark) performance.mark('tilora-first-frame');
    if (Module.tiloraFirstFrame) Module.tiloraFirstFrame();
  },

  tilora_js_persist: function() {
    if (Module.tiloraPersist) Module.tiloraPersist();
  },

  // The preference file is written once this animation frame is over (a task of its own, after
  // the page has drawn), and copied to the browser's storage from there.
  tilora_js_after_frame: function() {
    setTimeout(function() { if (!ABORT) Module['_tilora_write_behind'](); }, 0);
  },

  // A new tab that cannot reach back to this page.
  tilora_js_open: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  },

  // The Web Share sheet where the browser has one, else the clipboard; the game's toast says
  // whether the link was copied. A share the player cancelled says nothing.
  tilora_js_share: function(title, text) {
    title = UTF8ToString(title);
    text = UTF8ToString(text);
    function told(copied) { Module['_tilora_share_copied'](copied ? 1 : 0); }
    function copy() {
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).then(function() { told(true); }, function() { told(false); });
      else
        told(false);
    }
    if (navigator.share) {
      navigator.share({title: title, text: text}).catch(function(e) {
        if (!e || e.name !== 'AbortError') copy();
      });
    } else {
      copy();
    }
  },

  // The text field being edited: a real <input> laid over the game's field (render pixels
  // `x, y, w, h` of a `renderW x renderH` canvas), so a phone's keyboard opens for it. Its keys
  // stay in it (the game's own key handlers never see them); its text goes to the game as it
  // changes, Return and Escape as the game's keys. Shown again, it moves and takes the focus.
  tilora_js_text_show: function(text, x, y, w, h, maxChars, renderW, renderH) {
    var c = document.getElementById('canvas');
    if (!c || !(renderW > 0 && renderH > 0)) return;
    var input = document.getElementById('tilora-text');
    if (!input) {
      input = document.createElement('input');
      input.id = 'tilora-text';
      input.type = 'text';
      input.setAttribute('autocomplete', 'off');
      input.setAttribute('autocorrect', 'off');
      input.setAttribute('autocapitalize', 'words');
      input.setAttribute('spellcheck', 'false');
      input.setAttribute('enterkeyhint', 'done');
      input.setAttribute('aria-label', 'Your name');
      input.style.cssText = 'position:fixed;margin:0;padding:0 0.4em;box-sizing:border-box;border:0;outline:none;' +
          'background:transparent;color:#fff;caret-color:#FFC83D;text-align:center;font-weight:700;' +
          'font-family:Comfortaa,system-ui,sans-serif;text-shadow:0 2px 3px rgba(5,2,40,.6);z-index:2;' +
          'user-select:text;-webkit-user-select:text';
      input.value = UTF8ToString(text);
      var send = function() { Module.ccall('tilora_text_changed', null, ['string'], [input.value]); };
      input.addEventListener('input', send);
      var keep = function(e) { e.stopPropagation(); };
      input.addEventListener('keydown', function(e) {
        e.stopPropagation();
        if (e.isComposing) return;
        if (e.key === 'Enter' || e.key === 'Escape') {
          e.preventDefault();
          send();
          Module['_tilora_text_key'](e.key === 'Enter' ? 1 : 2);
        }
      });
      input.addEventListener('keyup', keep);
      input.addEventListener('keypress', keep);
      document.body.appendChild(input);
    }
    input.maxLength = maxChars;
    var r = c.getBoundingClientRect();
    var scale = Math.min(r.width / renderW, r.height / renderH);
    var left = r.left + (r.width - renderW * scale) / 2, top = r.top + (r.height - renderH * scale) / 2;
    input.style.left = (left + x * scale) + 'px';
    input.style.top = (top + y * scale) + 'px';
    input.style.width = (w * scale) + 'px';
    input.style.height = (h * scale) + 'px';
    input.style.fontSize = Math.max(12, h * scale * 0.5) + 'px';
    if (document.activeElement !== input) input.focus({preventScroll: true});
  },

  tilora_js_text_hide: function() {
    var input = document.getElementById('tilora-text');
    if (!input) return;
    input.blur();  // a phone's keyboard closes with it
    input.remove();
  },
});
