// Where the reader is in the magazine, for the address bar and for screen readers. The program
// tells the page each place it shows (vzPage.showPlace); this gives each place an address
// (#section-2/article-3), keeps the address current, lets the browser's Back go back a page,
// and keeps a text alternative of the screen: what page it is, the lit item, an article's
// visible lines, announced in a polite live region, with the whole article readable as text.
//
// Addresses:
//   #menu-M                         the main menu, item M lit (1-5)
//   #section-S, #section-S/item-I   section S's menu, item I lit (1 when not given)
//   #section-S/article-I            item I of section S read
//   #section-S/slides-I/slide-N     the slideshow of item I, its picture N (1 when not given)
//   #section-S/info-I               the information page of item I, and .../info-I/article
//                                   the article it leads to
'use strict';

window.VortzinePlaces = (() => {
  const FIRST_ARTICLE_ROW = 12;  // the reader's text rows, 12 to 24
  const LAST_ARTICLE_ROW = 24;

  // ------------------------------------------------------------------ addresses
  function addressOf(place) {
    if (place.kind === 'menu') return `menu-${place.section}`;
    const section = `section-${place.section}`;
    switch (place.kind) {
      case 'section': return place.item > 1 ? `${section}/item-${place.item}` : section;
      case 'article': return place.fromInfo ? `${section}/info-${place.item}/article`
                                            : `${section}/article-${place.item}`;
      case 'slideshow': return `${section}/slides-${place.item}` +
                               (place.slide > 1 ? `/slide-${place.slide}` : '');
      case 'info': return `${section}/info-${place.item}`;
      default: return '';
    }
  }

  // An address as a place, or null for one that names none.
  function parseAddress(address) {
    const match = /^(?:menu-([1-5])|section-([1-9])(?:\/(item|article|slides|info)-([1-9]\d?)(?:\/(slide-([1-9])|article))?)?)$/
      .exec(address);
    if (!match) return null;
    if (match[1]) return { kind: 'menu', section: Number(match[1]), item: 0, slide: 0 };
    const place = { kind: 'section', section: Number(match[2]), item: Number(match[4] || 1),
                    slide: 0 };
    const [page, more, slide] = [match[3], match[5], match[6]];
    if (more && !(page === 'slides' && slide) && !(page === 'info' && more === 'article')) {
      return null;
    }
    if (page === 'article') place.kind = 'article';
    if (page === 'slides') Object.assign(place, { kind: 'slideshow', slide: Number(slide || 1) });
    if (page === 'info') place.kind = more ? 'article' : 'info';
    if (page === 'info' && more) place.fromInfo = true;
    return place;
  }

  const repeat = (key, times) => Array(Math.max(0, times)).fill(key);

  // The keys from the start of the magazine to a place, as a key script (vortzine --keys).
  function keysTo(place) {
    const keys = ['space', ...repeat('right', place.section - 1)];
    if (place.kind !== 'menu') keys.push('enter', ...repeat('down', place.item - 1));
    if (['article', 'slideshow', 'info'].includes(place.kind)) keys.push('enter');
    if (place.kind === 'slideshow') keys.push(...repeat('space', place.slide - 1));
    if (place.fromInfo) keys.push('space');
    return keys.join(' ');
  }

  // The browser keys from one place to another on the way back up, or null when there is no
  // short way (the page then opens the address afresh).
  function keysBetween(from, to) {
    const sideways = (key, back, steps) => repeat(steps > 0 ? key : back, Math.abs(steps));
    if (to.kind === 'menu' && from.kind === 'menu') {
      return sideways('ArrowRight', 'ArrowLeft', to.section - from.section);
    }
    if (to.kind === 'menu' && from.kind === 'section') {
      return ['Escape', ...sideways('ArrowRight', 'ArrowLeft', to.section - from.section)];
    }
    if (to.kind !== 'section' || to.section !== from.section) return null;
    if (from.kind === 'section') return sideways('ArrowDown', 'ArrowUp', to.item - from.item);
    if (from.kind === 'article') {
      return ['Escape', ...sideways('ArrowDown', 'ArrowUp', to.item - from.item)];
    }
    return null;
  }

  // ------------------------------------------------------------------ words
  const plain = (title) => title.replace(/\|[0-9][0-9]/g, '').replace(/\s+/g, ' ').trim();

  function describe(place) {
    const title = plain(place.title || '');
    switch (place.kind) {
      case 'menu':
        return `Main menu, item ${place.section} of 5 lit: ${title}. ` +
               'Left and Right choose, Enter opens.';
      case 'section':
        return `Section ${place.section}, item ${place.item} lit: ${title}. ` +
               'Up and Down choose, Enter opens, Escape goes back.';
      case 'article':
        return `Article: ${title}. Up, Down, Page Up and Page Down scroll, Escape goes back.`;
      case 'slideshow':
        return `Slideshow, picture ${place.slide} of 3. Any key shows the next.`;
      case 'info':
        return `Information page: ${title}. Any key goes on to its article.`;
      default:
        return '';
    }
  }

  // The article's rows as the screen shows them, without the frame's blank ends.
  function visibleLines(screenText) {
    return screenText.split('\n').slice(FIRST_ARTICLE_ROW - 1, LAST_ARTICLE_ROW)
      .map((line) => line.replace(/\s+$/, '')).join('\n').replace(/^\n+|\n+$/g, '');
  }

  // ------------------------------------------------------------------ the page's parts
  const STYLE = `
    .vz-unseen { position: absolute; width: 1px; height: 1px; overflow: hidden;
                 clip-path: inset(50%); white-space: nowrap; }
    #read-as-text { position: absolute; inset: 0; overflow: auto; background: #000; color: #ccc;
                    padding: 12px 16px; box-sizing: border-box; z-index: 2; }
    #read-as-text pre { white-space: pre-wrap; font: inherit; margin: 8px 0 0; }
    #read-as-text h2 { font-size: inherit; margin: 0 0 4px; color: #fff; }`;

  function element(tag, attributes, text = '') {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
    made.textContent = text;
    return made;
  }

  // Builds the text alternative, the live region and the "Read as text" view around the
  // canvas. `hooks`: articleText(first, last) from the program, pressKeys(names) into it,
  // reopen() to open the current address afresh.
  function attach(canvas, hooks) {
    document.head.append(element('style', {}, STYLE));
    const description = element('div', { id: 'screen-description', class: 'vz-unseen' });
    const live = element('div', { id: 'screen-news', class: 'vz-unseen', 'aria-live': 'polite' });
    canvas.after(description, live);
    canvas.setAttribute('aria-describedby', 'screen-description');

    const readButton = element('button', { id: 'read-as-text-button', type: 'button' },
                               'Read as text');
    readButton.hidden = true;
    document.getElementById('panel').prepend(readButton);
    const view = element('section', { id: 'read-as-text', role: 'dialog',
                                      'aria-labelledby': 'read-as-text-title' });
    view.hidden = true;
    const heading = element('h2', { id: 'read-as-text-title', tabindex: '-1' });
    const close = element('button', { id: 'read-as-text-close', type: 'button' }, 'Close');
    const body = element('pre', {});
    view.append(heading, close, body);
    canvas.parentElement.append(view);

    const state = {
      place: null,          // where the program is
      screenText: '',
      catchingUp: false,    // keys to an address are playing, unseen
      tookKeys: false,      // only the page's first run opens at its address
      depth: (history.state && history.state.vortzine) || 0,
      entries: [],          // the addresses of this page's history entries, by depth
    };

    function showText() {
      const place = state.place;
      if (!place) return;
      let text = describe(place);
      if (place.kind === 'article' && state.screenText) {
        text += `\nLines shown:\n${visibleLines(state.screenText)}`;
      }
      description.textContent = text;
    }

    function openReader() {
      const place = state.place;
      heading.textContent = plain(place.title || 'The article');
      body.textContent = hooks.articleText(place.firstLine, place.lastLine);
      view.hidden = false;
      heading.focus();
    }
    function closeReader() {
      view.hidden = true;
      canvas.focus();
    }
    readButton.addEventListener('click', openReader);
    close.addEventListener('click', closeReader);
    view.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') closeReader();
    });

    // The address follows the place: a new page is a new history entry, a light moved within
    // a menu only changes the entry's address, and a page the reader went back to by
    // themselves goes back in the history too.
    function followInAddress(address, samePage) {
      const hash = `#${address}`;
      if (location.hash === hash) {
        state.entries[state.depth] = address;
      } else if (samePage || state.catchingUp) {
        history.replaceState({ vortzine: state.depth }, '', hash);
        state.entries[state.depth] = address;
      } else if (state.depth > 0 && state.entries[state.depth - 1] === address) {
        history.back();
      } else {
        state.depth += 1;
        state.entries.length = state.depth;
        state.entries[state.depth] = address;
        history.pushState({ vortzine: state.depth }, '', hash);
      }
    }

    // Gives the place with the item opened before filled in.
    function showPlace(reported) {
      const before = state.place;
      const place = { ...reported };
      // Section and item 0: the item opened before.
      if (!place.section && before) {
        Object.assign(place, { section: before.section, item: before.item,
                               fromInfo: before.kind === 'info' || before.fromInfo });
        if (!place.title) place.title = before.title;
      }
      state.place = place;
      const address = addressOf(place);
      const samePage = before && before.kind === place.kind && before.section === place.section &&
                       ['menu', 'section'].includes(place.kind);
      if (address && !state.catchingUp) followInAddress(address, samePage);
      readButton.hidden = place.kind !== 'article';
      if (place.kind !== 'article') view.hidden = true;
      showText();
      if (!state.catchingUp) live.textContent = describe(place);
      return place;
    }

    window.addEventListener('popstate', (event) => {
      state.depth = (event.state && event.state.vortzine) || 0;
      const target = parseAddress(location.hash.slice(1));
      if (!target || !state.place || addressOf(target) === addressOf(state.place)) return;
      const keys = keysBetween(state.place, target);
      if (keys) {
        hooks.pressKeys(keys);
      } else {
        hooks.reopen();
      }
    });

    return {
      showPlace,
      showScreenText(text) {
        state.screenText = text;
        if (state.place && state.place.kind === 'article') showText();
      },
      wantsTextToRead: () => !!state.place && state.place.kind === 'article',
      // The keys to the place the address names, once: the program asks as each run starts.
      takeKeysToPlace() {
        const target = parseAddress(location.hash.slice(1));
        if (!target || state.tookKeys) return '';
        state.tookKeys = true;
        state.catchingUp = true;
        return keysTo(target);
      },
      // The first picture after the keys: the place they reached is shown, and said.
      caughtUp() {
        if (!state.catchingUp) return;
        state.catchingUp = false;
        if (!state.place) return;
        history.replaceState({ vortzine: state.depth }, '', `#${addressOf(state.place)}`);
        state.entries[state.depth] = addressOf(state.place);
        live.textContent = describe(state.place);
      },
    };
  }

  return { attach, addressOf, parseAddress, keysTo };
})();
