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
});
