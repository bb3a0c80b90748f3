// The board page's own script (src/view/viewer_*.js, read from there, not copied) run under
// Node with a stand-in for the page's document: the layers kept in the address, a board whose
// extent is not finite, and the page's data read back from its packings.
//
// usage: node tests/view/page_script_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import url from "node:url";
import vm from "node:vm";

const ROOT = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..", "..");
// The parts that the page joins before the panel, whose last line starts the page.
const PARTS = ["data", "draw", "find", "select", "share", "compare"];

/** A stand-in for any element the script touches. */
function element() {
  return {
    textContent: "", value: "", hidden: false, dataset: {}, style: {}, width: 0, height: 0,
    clientWidth: 800, clientHeight: 600, childNodes: [],
    getContext: () => new Proxy({}, { get: (target, key) => (key in target ? target[key] : () => {}) }),
    getBoundingClientRect: () => ({ left: 0, top: 0, width: 800, height: 600 }),
    addEventListener() {}, remove() {}, appendChild() {}, append() {}, setAttribute() {}, removeAttribute() {},
    classList: { add() {}, remove() {}, toggle() {} },
  };
}

/** The script's parts in one scope, as the page has them, and a handle on their functions; the
 *  page's globals given in `more` are added (a browser's Worker, say). */
function loadScript(more) {
  const source = PARTS.map((part) => fs.readFileSync(path.join(ROOT, "src", "view", "viewer_" + part + ".js"), "utf8"));
  const elements = new Map();
  const sandbox = {
    document: {
      getElementById: (id) => elements.get(id) || elements.set(id, element()).get(id),
      createElement: () => element(),
    },
    window: {
      location: { hash: "" }, devicePixelRatio: 1, history: { replaceState() {} },
      requestAnimationFrame() {}, setTimeout() { return 0; }, clearTimeout() {},
    },
    Node: { COMMENT_NODE: 8 },
    performance: { now: () => 0 },
    result: null,
  };
  Object.assign(sandbox, more || {});
  const glue = `
    result = {
      setBoard: (b) => { board = b; }, board: () => board, state: state, STRAY: STRAY,
      fragmentOf: fragmentOf, applyFragment: applyFragment, prepareBoard: prepareBoard,
      readBoard: readBoard, readNames: readNames, namesSliceEnd: namesSliceEnd,
      unknownLayers: () => unknownLayers, counted: counted,
      runSearch: runSearch, found: () => found, foundCount: () => foundCount, foundGrid: () => foundGrid,
      searchMatches: () => searchMatches, selection: () => selection, selectItem: selectItem,
      selectionOfWord: selectionOfWord, nameTableOf: nameTableOf, cellColumn: cellColumn, sendBoardWork: sendBoardWork,
    };`;
  // The panel's counts, which reading the names updates: the panel is not loaded here.
  const panel = "function buildCounts() {}";
  vm.runInNewContext('(function () {\n"use strict";\n' + source.join("\n") + panel + glue + "\n})();", sandbox);
  return { page: sandbox.result, window: sandbox.window, elements: elements };
}

/** A prepared board with the layers given: physical [index, name] pairs, artwork [name, physical]. */
function layerBoard(script, physical, artwork, strayShapes) {
  const b = {
    info: {
      bounds: [0, 0, 10, 10], ranges: [], padTypes: [], terminals: 0, components: [], nets: ["GND"], pads: [],
      physicalLayers: physical.map(([index, name]) => ({ index: index, name: name })),
      artworkLayers: artwork.map(([name, index]) => ({ name: name, physical: index, names: name })),
    },
    xy: new Float64Array(0), placement: new Int32Array(0), component: new Int32Array(0),
    pin: new Int32Array(0), net: new Int32Array(0), placementInts: new Int32Array(0),
    placementBoxes: new Float32Array(0), shapeReals: new Float32Array(0), shapeInts: new Int32Array(0),
    count: 0, placements: 0,
  };
  script.page.setBoard(script.page.prepareBoard(b));
  script.page.board().strayShapes = strayShapes;
  return script.page.board();
}

/** The switches that the address gives, as the sorted list of layers hidden. */
function hiddenAfter(script, hash) {
  script.window.location.hash = hash;
  script.page.applyFragment();
  return [...script.page.state.hiddenLayers].map(String).sort();
}

test("every set of layers shown survives a reload, whatever their names", () => {
  const script = loadScript();
  const names = [[1, "TOP"], [2, "IN,1"], [3, "none"], [4, "stray"], [5, "2"], [6, "a&b=c%20*x"],
    [7, "artwork_1"], [8, " SP "], [9, "*3"], [10, "Top"]];
  const board = layerBoard(script, names, [["artwork_1", 1], ["artwork_4", 4], ["artwork_9", 99]], 1);
  const switches = [...board.layerNames.keys(), script.page.STRAY];
  for (let shown = 0; shown < 1 << switches.length; shown++) {
    const hidden = new Set(switches.filter((_, k) => !(shown & (1 << k))));
    script.page.state.hiddenLayers = new Set(hidden);
    const fragment = "#" + script.page.fragmentOf();
    assert.deepEqual(hiddenAfter(script, fragment), [...hidden].map(String).sort(), fragment);
  }
});

test("links of before keep their meaning where no layer has such a name", () => {
  const script = loadScript();
  layerBoard(script, [[1, "TOP"], [2, "GND"], [3, "INNER1"], [6, "BOTTOM"]], [["artwork_1", 1], ["artwork_2", 2]], 1);
  const stray = script.page.STRAY;
  const cases = [
    ["#layer=artwork_2", ["1", "3", "6", stray]],
    ["#layer=TOP,BOTTOM", ["2", "3", stray]],
    ["#layer=top, bottom", ["2", "3", stray]],
    ["#layer=none", ["1", "2", "3", "6", stray]],
    ["#layer=", ["1", "2", "3", "6", stray]],
    ["#layer=3", ["1", "2", "6", stray]],
    ["#layer=stray", ["1", "2", "3", "6"]],
    ["#layer=INNER1,stray&search=GND", ["1", "2", "6"]],
    ["#view=0,0,1", []],
  ];
  for (const [hash, hidden] of cases) assert.deepEqual(hiddenAfter(script, hash), hidden.sort(), hash);
  // And a page writes those links as before.
  script.page.state.hiddenLayers = new Set(["1", "3", "6", stray].map((k) => (k === stray ? k : Number(k))));
  assert.match(script.page.fragmentOf(), /^layer=artwork_2&view=/);
  script.page.state.hiddenLayers = new Set([1, 2, 3, 6, stray]);
  assert.match(script.page.fragmentOf(), /^layer=none&view=/);
});

test("a name that is also a word of the list is told apart", () => {
  const script = loadScript();
  layerBoard(script, [[1, "TOP"], [2, "IN,1"], [3, "none"], [4, "stray"], [5, "2"]], [], 1);
  const stray = script.page.STRAY;
  const cases = [
    ["#layer=none", ["1", "2", "4", "5", stray]],    // the layer named "none"
    ["#layer=*none", ["1", "2", "3", "4", "5", stray]],
    ["#layer=stray", ["1", "2", "3", "5", stray]],   // the layer named "stray"
    ["#layer=*stray", ["1", "2", "3", "4", "5"]],
    ["#layer=2", ["1", "2", "3", "4", stray]],       // the layer named "2", not the one of index 2
    ["#layer=*2", ["1", "3", "4", "5", stray]],
    ["#layer=IN%2C1", ["1", "3", "4", "5", stray]],
  ];
  for (const [hash, hidden] of cases) assert.deepEqual(hiddenAfter(script, hash), hidden.sort(), hash);
});

test("the words of the address that name no layer are told, the others not", () => {
  const script = loadScript();
  layerBoard(script, [[1, "TOP"], [2, "GND"], [3, "none"]], [["artwork_1", 1]], 1);
  const cases = [
    ["#layer=bogus", ["bogus"]],
    ["#layer=artwork_1,bogus,Nope", ["bogus", "Nope"]],
    ["#layer=TOP,*none,", []],                       // "*none" and an empty word ask for no layer
    ["#layer=none", []],                             // the layer named "none"
    ["#layer=*bogus,*7", ["*bogus", "*7"]],          // no such word, no layer of index 7
    ["#layer=no%20such", ["no such"]],
    ["#layer=1,stray", []],
    ["#view=0,0,1", []],
  ];
  for (const [hash, unknown] of cases) {
    hiddenAfter(script, hash);
    assert.deepEqual([...script.page.unknownLayers()], unknown, hash);
  }
  // Where no layer is named "none", the word asks for none.
  layerBoard(script, [[1, "TOP"]], [], 0);
  hiddenAfter(script, "#layer=none");
  assert.deepEqual([...script.page.unknownLayers()], [], "#layer=none");
});

test("the panel and the theme chosen survive a reload; other values are not taken", () => {
  const script = loadScript();
  layerBoard(script, [[1, "TOP"]], [], 0);
  const cases = [
    ["#panel=closed&theme=light", "closed", "light"],
    ["#panel=open&theme=dark", "open", "dark"],
    ["#panel=sideways&theme=blue", null, null],
    ["#view=0,0,1", null, null],
  ];
  for (const [hash, panel, theme] of cases) {
    script.window.location.hash = hash;
    script.page.applyFragment();
    assert.equal(script.page.state.panel, panel, hash);
    assert.equal(script.page.state.theme, theme, hash);
    const written = script.page.fragmentOf();
    assert.equal(/(^|&)panel=/.test(written), panel !== null, written);
    assert.equal(/(^|&)theme=/.test(written), theme !== null, written);
    script.window.location.hash = "#" + written;
    script.page.applyFragment();
    assert.deepEqual([script.page.state.panel, script.page.state.theme], [panel, theme], written);
  }
});

test("a count takes its noun in the plural unless it is one", () => {
  const { page } = loadScript();
  const cases = [[0, "net", undefined, "0 nets"], [1, "net", undefined, "1 net"], [2, "net", undefined, "2 nets"],
    [1234, "terminal", undefined, "1,234 terminals"], [1, "match", "matches", "1 match"], [3, "match", "matches", "3 matches"]];
  for (const [count, noun, plural, text] of cases) assert.equal(page.counted(count, noun, plural), text);
});

test("a board whose extent is not finite keeps the terminals it can draw", () => {
  const script = loadScript();
  const far = 1.7e308;
  // Three terminals: one ordinary, one beyond what the view can compute, one whose box is infinite.
  const b = {
    info: {
      bounds: [null, -12, null, 212], ranges: [[-1, -1, "through"]], padTypes: [4], terminals: 3,
      physicalLayers: [{ index: 1, name: "TOP" }], artworkLayers: [],
    },
    xy: new Float64Array([100, 200, far, 0, 5, 5]), placement: new Int32Array([0, 0, 1]),
    component: new Int32Array(3).fill(-1), pin: new Int32Array(3).fill(-1), net: new Int32Array(3).fill(-1),
    placementInts: new Int32Array([0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0]),
    placementBoxes: new Float32Array([-12, -12, 12, 12, -Infinity, -Infinity, Infinity, Infinity]),
    shapeReals: new Float32Array(0), shapeInts: new Int32Array(0), count: 3, placements: 2,
  };
  const board = script.page.prepareBoard(b);
  assert.equal(board.undrawable, 2);
  assert.deepEqual([...board.drawable], [1, 0, 0]);
  assert.deepEqual([...board.bounds], [88, 188, 112, 212]);
  assert.ok(Number.isFinite(board.reach));
  assert.deepEqual([...board.grid.cellItems], [0]);
  assert.equal(board.ranges[0].count, 3);  // the legend still counts every terminal
});

/** Zigzag varints of the differences to the value `stride` places before, as the page's writer
 *  makes them (src/view/view_pack.h). */
function varints(values, stride) {
  const bytes = [];
  values.forEach((value, i) => {
    let zigzag = 2 * (value - (i >= stride ? values[i - stride] : 0));
    if (zigzag < 0) zigzag = -zigzag - 1;
    while (zigzag >= 128) {
      bytes.push(zigzag % 128 + 128);
      zigzag = Math.floor(zigzag / 128);
    }
    bytes.push(zigzag);
  });
  return Buffer.from(bytes);
}

/** Comments of an array as the page's writer makes them: a header line, then base64 cut into
 *  pieces of `piece` bytes (a multiple of three). */
function arrayComments(header, bytes, piece) {
  const comments = [];
  for (let at = 0; at === 0 || at < bytes.length; at += piece) {
    const text = bytes.subarray(at, at + piece).toString("base64");
    comments.push({ nodeType: 8, data: at === 0 ? "array " + header + "\n" + text : text });
  }
  return comments;
}

test("columns of varints come back whole, and a page cut short keeps the values it holds whole", () => {
  const least = -2147483648, most = 2147483647;
  const cases = [
    { values: [], stride: 1 },
    { values: [0, -1, 63, -64, 64, -65, 8191, 8192], stride: 1 },
    { values: [most, least, most, 0, least], stride: 1 },  // differences of 33 bits
    { values: [1000, 50, 1001, 51, 1003, 49, -7, 7], stride: 2 },
    { values: [7, 1, 0, 0, 0, 2, 7, 1, 0, 0, 2, 2, 3, 1, 90, 1, 1, 0], stride: 6 },
  ];
  for (const { values, stride } of cases) {
    for (const piece of [3, 6, 300]) {
      const script = loadScript();
      const bytes = varints(values, stride);
      const holder = script.elements;
      holder.set("board-data", { textContent: JSON.stringify({ terminals: values.length, ranges: [], padTypes: [] }) });
      holder.set("board-arrays", {
        childNodes: arrayComments(`id=terminal-placement kind=i32 length=${values.length} varint=${stride}`, bytes, piece),
        remove() {},
      });
      const read = script.page.readBoard();
      assert.deepEqual([...read.placement], values, `stride ${stride}, pieces of ${piece}`);
      // Whole numbers of hundredths, as the locations travel.
      holder.set("board-arrays", {
        childNodes: arrayComments(`id=terminal-xy kind=i32 length=${values.length} varint=${stride} decimals=2`,
          bytes, piece),
        remove() {},
      });
      assert.deepEqual([...script.page.readBoard().xy], values.map((v) => v / 100), `hundredths, stride ${stride}`);
      // Cut after each byte: the values whose varints are whole come back, no more. Read
      // later, a column that ties terminals to names is as long as the terminals drawn, those
      // it misses tied to none.
      const locations = arrayComments(`id=terminal-xy kind=f64 length=${2 * values.length}`,
        Buffer.alloc(16 * values.length), 300);
      for (let cut = 0; cut < bytes.length; cut++) {
        const whole = values.findIndex((_, i) => varints(values.slice(0, i + 1), stride).length > cut);
        holder.set("board-arrays", {
          childNodes: arrayComments(`id=terminal-placement kind=i32 length=${values.length} varint=${stride}`,
            bytes.subarray(0, cut), 300),
          remove() {},
        });
        assert.deepEqual([...script.page.readBoard().placement], values.slice(0, whole), `cut at ${cut}`);
        holder.set("board-arrays", {
          childNodes: [...locations, ...arrayComments(`id=terminal-placement kind=i32 length=${values.length} varint=${stride}`,
            bytes, 300), ...arrayComments(`id=terminal-net kind=i32 length=${values.length} varint=${stride}`,
            bytes.subarray(0, cut), 300)],
          remove() {},
        });
        const later = script.page.readBoard(true);
        assert.equal(later.count, values.length);
        while (script.page.readNames(later, false));
        assert.deepEqual([...later.net], values.map((v, i) => (i < whole ? v : -1)), `net cut at ${cut}`);
      }
    }
  }
});

test("the names read later are those the whole record has, and a record laid out otherwise is read whole", () => {
  const tricky = ['","', "\\", "\\\\", '\\","', "\u00e9", "<", "\n"];
  const many = (prefix, count) => Array.from({ length: count }, (_, i) => prefix + i + tricky[i % tricky.length]);
  const longNames = { pads: ["P"], components: many("U", 90000), pinNames: ["1"], nets: many("N", 60000) };
  const names = {
    pads: ["P1", "a\nb"], components: ["U1", "</script>", "\"q\",\"", "x\\\n"], pinNames: [],
    nets: ["GND", "\u2028", "\"pads\":[]"],
  };
  const head = '{"format":1,\n"title":"t",\n"terminals":0,\n"ranges":[],\n"padTypes":[1,2],\n';
  const lines = Object.entries(names).map(([key, list]) => JSON.stringify(key) + ":" + JSON.stringify(list) + ",\n");
  const records = [
    head + lines.join("") + '"end":true}',                       // as the writer lays it out
    JSON.stringify(Object.assign({ format: 1, padTypes: [1, 2] }, names)),  // on one line
    head + lines.join("").replace('"nets":', '"nets": ') + '"end":true}',   // a list not read alone
    head + lines.slice(0, 3).join("") + '"end":true}',           // no nets at all
    // Lists longer than a slice, read a slice at a time; names that hold what ends a string in
    // the list's text, and names that end in backslashes, at every place a slice may end.
    head + Object.entries(longNames).map(([key, list]) => JSON.stringify(key) + ":" + JSON.stringify(list) + ",\n")
      .join("") + '"end":true}',
  ];
  const NAMES = Object.keys(names);
  records.forEach((record, k) => {
    const script = loadScript();
    script.elements.set("board-data", { textContent: record });
    script.elements.set("board-arrays", { childNodes: [], remove() {} });
    const whole = JSON.parse(record);
    const later = script.page.readBoard(true);
    // (Lists made in the script's own scope are spread into this one's to be compared.)
    assert.deepEqual([...later.info.padTypes], [1, 2], `record ${k}`);
    let steps = 0;
    while (script.page.readNames(later, false)) steps++;
    assert.ok(steps < 100, `record ${k}`);
    if (k === 4) {
      assert.ok(steps >= 8, "long lists are read a slice at a time");
      // Every slice ends at a string's end: each reads alone, and they join into the list.
      for (const list of [longNames.components, longNames.nets]) {
        const text = JSON.stringify(list);
        const parts = [];
        for (let at = 1, end; at > 0; at = end < 0 ? -1 : end + 2) {
          end = script.page.namesSliceEnd(text, at);
          parts.push(...JSON.parse("[" + (end < 0 ? text.slice(at, -1) : text.slice(at, end + 1)) + "]"));
        }
        assert.deepEqual(parts, list);
      }
    }
    // Or all the rest in one go, as a search before they are read asks.
    const rest = script.page.readBoard(true);
    assert.equal(script.page.readNames(rest, true), false, `record ${k}`);
    for (const key of NAMES) {
      assert.deepEqual([...later.info[key]], whole[key] || [], `record ${k}, ${key}`);
      assert.deepEqual([...rest.info[key]], whole[key] || [], `record ${k}, ${key} in one go`);
      assert.deepEqual([...script.page.readBoard().info[key]], whole[key] || [], `record ${k}, ${key} at once`);
    }
  });
});

/** A board of terminals given as [x, y, component, net, pad] (-1: none), on placements of one
 *  small square pad each (pad names "P0", "P1", ...); x beyond 1e308 cannot be drawn. */
function searchBoard(script, terminals, names) {
  const pads = names.pads.length;
  const b = {
    info: {
      bounds: [0, 0, 100, 100], ranges: [[-1, -1, "through"]], padTypes: new Array(pads).fill(2),
      terminals: terminals.length, physicalLayers: [{ index: 1, name: "TOP" }], artworkLayers: [],
      components: names.components, nets: names.nets, pads: names.pads, pinNames: names.pinNames || [],
    },
    xy: new Float64Array(terminals.flatMap((t) => [t[0], t[1]])),
    placement: new Int32Array(terminals.map((t) => t[4])),
    component: new Int32Array(terminals.map((t) => t[2])), pin: new Int32Array(terminals.map((t) => (t.length > 5 ? t[5] : -1))),
    net: new Int32Array(terminals.map((t) => t[3])),
    placementInts: new Int32Array(Array.from({ length: pads }, (_, p) => [p, 0, 0, 1, 0, 0]).flat()),
    placementBoxes: new Float32Array(Array.from({ length: pads }, () => [-0.5, -0.5, 0.5, 0.5]).flat()),
    shapeReals: new Float32Array(0), shapeInts: new Int32Array(0), count: terminals.length, placements: pads,
  };
  script.page.setBoard(script.page.prepareBoard(b));
  return script.page.board();
}

test("a search finds the terminals of the names it matches, drawn or not, and lists those drawn by cell", () => {
  const script = loadScript();
  const names = { components: ["U1", "U10", "R1", "C7"], nets: ["GND", "VCC", "gnd_a", "N1"], pads: ["P0", "P1", "SMD1"] };
  const terminals = [];
  // A field of terminals over the board, each tied to names in turn, and two that cannot be drawn.
  for (let k = 0; k < 400; k++) {
    terminals.push([(k * 37) % 100 + 0.25, (k * 61) % 100 + 0.25, k % 5 === 4 ? -1 : k % 4, k % 3 === 2 ? -1 : (k * 7) % 4,
      k % 3]);
  }
  terminals.push([1.7e308, 0, 0, 0, 0], [2e308, 5, 3, 3, 2]);
  const board = searchBoard(script, terminals, names);
  assert.equal(board.undrawable, 2);
  // What each query finds: the names equal to it (ignoring case) of the kinds it looks at, or
  // when none is, those that contain it.
  const expected = (query) => {
    const lower = query.trim().toLowerCase();
    const prefix = /^(net|comp|component|pad):\s*/.exec(lower);
    const kinds = prefix ? [prefix[1] === "comp" ? "components" : prefix[1] + "s"] : ["components", "nets", "pads"];
    const name = prefix ? lower.slice(prefix[0].length) : lower;
    let sets = kinds.map((kind) => new Set(names[kind].flatMap((n, k) => (n.toLowerCase() === name ? [k] : []))));
    if (sets.every((set) => set.size === 0)) {
      sets = kinds.map((kind) => new Set(names[kind].flatMap((n, k) => (n.toLowerCase().includes(name) ? [k] : []))));
    }
    const of = (kind) => sets[kinds.indexOf(kind)] || new Set();
    return terminals.map((t) => (of("components").has(t[2]) || of("nets").has(t[3]) || of("pads").has(t[4]) ? 1 : 0));
  };
  for (const query of ["GND", "gnd", "net:gnd", "u1", "comp:U1", "1", "net:1", "pad:smd1", "P1", "c7", "nothing", "u", " VCC "]) {
    script.page.runSearch(query);
    const want = expected(query);
    assert.deepEqual([...script.page.found()], want, query);
    assert.equal(script.page.foundCount(), want.reduce((a, c) => a + c, 0), query);
    // The found tiles' grid: the drawn found terminals, each once, cell by cell in the grid's order.
    const grid = board.grid;
    const cells = script.page.foundGrid();
    const listed = [...cells.cellItems].map((k) => grid.cellItems[k]);
    assert.deepEqual(listed, [...grid.cellItems].filter((i) => want[i]), query);
    for (let c = 0; c < grid.columns * grid.rows; c++) {
      for (let k = cells.cellStart[c]; k < cells.cellStart[c + 1]; k++) {
        const at = cells.cellItems[k];
        assert.ok(at >= grid.cellStart[c] && at < grid.cellStart[c + 1], `${query}: cell ${c}`);
      }
    }
  }
  script.page.runSearch("");
  assert.equal(script.page.found(), null);
});

/** Leaves the names of a prepared board for later, as a page read with its names later has them:
 *  its lists as the record's text, its columns of names as their arrays' text. */
function leaveNamesForLater(b) {
  b.namesPending = [];
  for (const key of ["pads", "components", "pinNames", "nets"]) {
    b.namesPending.push({ key: key, text: JSON.stringify(b.info[key]) + "," });
    delete b.info[key];
  }
  b.recordText = JSON.stringify(Object.assign({}, b.info, Object.fromEntries(b.namesPending.map((n) => [n.key, JSON.parse(n.text.slice(0, -1))]))));
  b.columnsPending = [["component", "terminal-component"], ["pin", "terminal-pin"], ["net", "terminal-net"]];
  b.arraysPending = new Map(b.columnsPending.map(([key, id]) => [id, {
    header: { id: id, kind: "i32", length: String(b[key].length) },
    pieces: [{ node: { data: Buffer.from(b[key].buffer, b[key].byteOffset, b[key].byteLength).toString("base64") }, start: 0 }],
  }]));
  for (const [key] of b.columnsPending) delete b[key];
}

test("a search made before the names are read finds, lists and counts what it does once they are read", () => {
  // Lists whose text a search reads as it stands (names holding what stands between two names
  // in it, an empty name, a name twice) and lists that it reads first (an escape, a character
  // outside ASCII, whose lower case may be longer).
  const plain = { components: ["U1", "U10", "R1", "c,7", "", "U1", "[x]", "A B", "N1"], nets: ["GND", "VCC", "gnd_a", "N1", "x"],
    pads: ["P0", "P1", "SMD1"], pinNames: ["1", "2", "A-2"] };
  const escaped = { components: ["U1", 'q"1', "R1"], nets: ["GND", "back\\slash", "\u0001"],
    pads: ["P0", "\u00dcn\u00ec1", "\u0130x"], pinNames: ["1", "2"] };
  const queries = ["GND", "gnd", "net:gnd", "u1", "comp:U1", "1", "net:1", "pad:smd1", "P1", "c7", "c,7", ",", '","', '"',
    "[", "]", "comp:", "nothing", "u", " VCC ", "a b", "U1.2", "u1 1", "\u00fc", "\u00fcn\u00ec1", "i\u0307x", "\\", "\u0001", "q\"1"];
  // Plain lists but one that a search reads first: that list alone is read, not every name.
  const oneEscaped = Object.assign({}, plain, { pinNames: ["1", "2", "A-2", 'Q"2'] });
  for (const [label, names] of [["plain", plain], ["escaped", escaped], ["one escaped", oneEscaped]]) {
    const terminals = [];
    for (let k = 0; k < 300; k++) {
      terminals.push([(k * 37) % 100 + 0.25, (k * 61) % 100 + 0.25, k % 11 === 10 ? -1 : k % names.components.length,
        k % 7 === 6 ? -1 : k % names.nets.length, k % names.pads.length, k % (names.pinNames.length + 1) - 1]);
    }
    const read = loadScript();
    searchBoard(read, terminals, names);
    for (const query of queries) {
      const later = loadScript();
      leaveNamesForLater(searchBoard(later, terminals, names));
      later.page.runSearch(query);
      read.page.runSearch(query);
      const what = `${label}: ${JSON.stringify(query)}`;
      assert.deepEqual([...later.page.found()], [...read.page.found()], what);
      assert.equal(later.page.foundCount(), read.page.foundCount(), what);
      assert.deepEqual([...later.page.foundGrid().cellItems], [...read.page.foundGrid().cellItems], what);
      assert.deepEqual([...later.page.foundGrid().cellStart], [...read.page.foundGrid().cellStart], what);
      assert.deepEqual(JSON.parse(JSON.stringify(later.page.searchMatches())), JSON.parse(JSON.stringify(read.page.searchMatches())), what);
      assert.equal(later.elements.get("search-result").textContent, read.elements.get("search-result").textContent, what);
      if (label === "plain") {
        // Only what the search needs is read: a net's name no component's column, no list.
        const b = later.page.board();
        assert.equal(b.namesPending.length, 4, what);
        const unread = (b.columnsPending || []).map(([key]) => key);
        if (query === "net:gnd") assert.deepEqual(unread, ["component", "pin"], what);
        if (query === "nothing") assert.deepEqual(unread, ["component", "pin", "net"], what);
      }
      if (label === "one escaped") {
        const pending = later.page.board().namesPending.map((next) => next.key);
        assert.deepEqual(pending.filter((key) => key !== "pinNames"), ["pads", "components", "nets"], what);
        if (/[ .]/.test(query.trim())) assert.deepEqual(pending, ["pads", "components", "nets"], what);
      }
    }
  }
});

test("a pin is found as the tooltip writes it and in the usual forms, whatever its component's name holds", () => {
  const script = loadScript();
  // Components whose names hold the separators themselves: "U1-A" and "U1", "X 1" and "X".
  const names = {
    components: ["U1", "U1-A", "X 1", "X", "R.5"], nets: ["U1-2"], pads: ["P"], pinNames: ["2", "A-2", "1", "B12"],
  };
  // [x, y, component, net, pad, pin]
  const terminals = [[1, 1, 0, -1, 0, 0], [2, 1, 1, -1, 0, 0], [3, 1, 0, -1, 0, 1], [4, 1, 2, -1, 0, 2], [5, 1, 3, -1, 0, 2],
    [6, 1, 4, -1, 0, 3], [7, 1, 0, 0, 0, 2], [8, 1, -1, -1, 0, 0]];
  searchBoard(script, terminals, names);
  const cases = [
    ["U1.2", [0]],
    ["u1 2", [0]],
    ["Pin U1.2", [0]],
    ["pin:u1.2", [0]],
    ["U1-A.2", [1]],
    ["U1-A-2", [1, 2]],           // U1-A's pin 2 and U1's pin A-2
    ["U1.A-2", [2]],
    ["X 1.1", [3]],
    ["X 1 1", [3]],               // X 1's pin 1 (X has no pin "1 1")
    ["X.1", [4]],
    ["R.5.B12", [5]],
    ["U1-2", [0, 6]],             // the net U1-2 (its terminal 6) and the pin U1.2
    ["U9.2", []],                 // no such component: nothing, not every name containing it
    ["U1.", []],
  ];
  for (const [query, want] of cases) {
    script.page.runSearch(query);
    const got = [...script.page.found()].flatMap((f, i) => (f ? [i] : []));
    assert.deepEqual(got, want, query);
  }
});

test("the selection comes back from the address it writes, and a word naming nothing selects nothing", () => {
  const script = loadScript();
  const names = { components: ["U1", "a&b,c=d", "U2"], nets: ["GND", "N 1%"], pads: ["P0", "P1"] };
  const terminals = [[1, 1, 0, 0, 0], [2, 1, 1, 1, 1], [3, 1, 2, -1, 0], [4, 1, -1, -1, 1]];
  searchBoard(script, terminals, names);
  const chosen = [
    { kind: "terminal", index: 0, whole: false },
    { kind: "terminal", index: 3, whole: false },
    { kind: "terminal", index: 1, whole: true },
    { kind: "component", index: 1 },
    { kind: "net", index: 1 },
    { kind: "pad", index: 1 },
  ];
  for (const item of chosen) {
    script.page.selectItem(item, false);
    const fragment = "#" + script.page.fragmentOf();
    script.page.selectItem({ kind: "net", index: 0 }, false);
    script.window.location.hash = fragment;
    script.page.applyFragment();
    assert.deepEqual({ ...script.page.selection() }, item, fragment);
  }
  // What each highlights: a terminal's net, its component with whole, itself without either.
  const highlighted = (item) => {
    script.page.selectItem(item, false);
    return [...script.page.found()].flatMap((f, i) => (f ? [i] : []));
  };
  assert.deepEqual(highlighted({ kind: "terminal", index: 0, whole: false }), [0]);
  assert.deepEqual(highlighted({ kind: "terminal", index: 2, whole: false }), [2]);   // no net: itself
  assert.deepEqual(highlighted({ kind: "terminal", index: 2, whole: true }), [2]);    // its component U2
  assert.deepEqual(highlighted({ kind: "terminal", index: 3, whole: true }), [3]);    // neither
  assert.deepEqual(highlighted({ kind: "pad", index: 1 }), [1, 3]);
  const words = [
    ["1", { kind: "terminal", index: 0, whole: false }],
    ["4,component", { kind: "terminal", index: 3, whole: true }],
    ["comp:u1", { kind: "component", index: 0 }],
    ["net:N 1%", { kind: "net", index: 1 }],
    ["0", null], ["5", null], ["-1", null], ["1,comp", null], ["comp:", null], ["net:VCC", null], ["x:GND", null],
    ["", null],
  ];
  for (const [word, want] of words) {
    const got = script.page.selectionOfWord(word);
    assert.deepEqual(got === null ? null : { ...got }, want, word);
  }
});

/** A browser's Worker and what it needs, for a page run under Node: the worker runs its source in
 *  a scope of its own, and the messages both ways wait, copied (what is handed over, moved),
 *  until `deliver` passes them on, in order. */
function fakeWorkers() {
  const sources = new Map();
  const queue = [];
  const workers = [];
  class Worker {
    constructor(address) {
      this.onmessage = null;
      this.onerror = null;
      this.terminated = false;
      const scope = { postMessage: (reply, moved) => queue.push(() => {
        if (!this.terminated && this.onmessage) this.onmessage({ data: structuredClone(reply, { transfer: moved || [] }) });
      }), onmessage: null };
      vm.runInNewContext(sources.get(address), scope);
      this.scope = scope;
      workers.push(this);
    }
    postMessage(message) {
      const copy = structuredClone(message);
      queue.push(() => this.scope.onmessage({ data: copy }));
    }
    terminate() { this.terminated = true; }
  }
  function URL() {}
  URL.createObjectURL = (blob) => {
    const address = "blob:" + sources.size;
    sources.set(address, blob.parts.join(""));
    return address;
  };
  class Blob { constructor(parts) { this.parts = parts; } }
  const deliver = () => { while (queue.length > 0) queue.shift()(); };
  return { globals: { Worker: Worker, URL: URL, Blob: Blob }, deliver: deliver, workers: workers };
}

test("the board's worker reads the columns of names, their order of cells and the lists' tables, and a search finds the same", () => {
  const names = { pads: ["P0", "P1", "SMD1"], components: ["U1", "U10", "R1", "c,7", "", "U1", "A B", "N1"],
    pinNames: ["1", "2", "A-2", 'Q"2'], nets: ["GND", "VCC", "gnd_a", "N1", "x"] };
  const count = 300;
  const terminals = Array.from({ length: count }, (_, k) => ({
    x: (k * 37) % 100 + 0.25, y: (k * 61) % 100 + 0.25, placement: k % 3,
    component: k % 11 === 10 ? -1 : k % names.components.length, net: k % 7 === 6 ? -1 : k % names.nets.length,
    pin: k % (names.pinNames.length + 1) - 1,
  }));
  // The last terminal's pin and the last two's nets cut off their columns: they have none.
  for (const t of terminals.slice(-2)) t.net = -1;
  const column = (key, Kind, values) => {
    const array = Kind.from(values);
    return arrayComments(`id=${key} kind=${Kind === Float64Array ? "f64" : Kind === Float32Array ? "f32" : "i32"} ` +
      `length=${array.length}`, Buffer.from(array.buffer), 300);
  };
  const comments = [
    ...column("terminal-xy", Float64Array, terminals.flatMap((t) => [t.x, t.y])),
    ...column("terminal-placement", Int32Array, terminals.map((t) => t.placement)),
    ...column("placement-ints", Int32Array, [0, 1, 2].flatMap((p) => [p, 0, 0, 1, 0, 0])),
    ...column("placement-boxes", Float32Array, [0, 1, 2].flatMap(() => [-0.5, -0.5, 0.5, 0.5])),
    ...column("terminal-component", Int32Array, terminals.map((t) => t.component)),
    ...column("terminal-pin", Int32Array, terminals.slice(0, -1).map((t) => t.pin)),
    ...column("terminal-net", Int32Array, terminals.slice(0, -2).map((t) => t.net)),
  ];
  const record = '{"format":1,\n"title":"t",\n"terminals":' + count + ',\n"bounds":[0,0,100,100],\n' +
    '"ranges":[[-1,-1,"through"]],\n"padTypes":[2,2,2],\n"physicalLayers":[{"index":1,"name":"TOP"}],\n' +
    '"artworkLayers":[],\n' + Object.entries(names).map(([key, list]) => JSON.stringify(key) + ":" +
    JSON.stringify(list) + ",\n").join("") + '"end":true}';
  const open = (more) => {
    const script = loadScript(more);
    script.elements.set("board-data", { textContent: record });
    script.elements.set("board-arrays", { childNodes: comments, remove() {} });
    script.page.setBoard(script.page.prepareBoard(script.page.readBoard(true)));
    return script;
  };
  const queries = ["GND", "net:gnd", "u1", "1", "c,7", "pad:smd1", "P1", "nothing", "a b", "U1.2", "u1 a-2"];
  // The page with every name read, and with none read and no worker.
  const read = open();
  read.page.readNames(read.page.board(), true);
  const alone = open();
  const helped = fakeWorkers();
  const withWorker = open(helped.globals);
  // Searched before the worker's answers come: the page reads what it needs itself.
  const early = fakeWorkers();
  const before = open(early.globals);
  assert.equal(helped.workers.length, 1);
  // Its work is handed over once the board is drawn whole.
  helped.deliver();
  assert.notEqual(withWorker.page.board().columnsPending, null, "nothing is read before the board is drawn");
  withWorker.page.sendBoardWork(withWorker.page.board());
  helped.deliver();
  const b = withWorker.page.board();
  assert.equal(b.columnsPending, null, "every column came from the worker");
  assert.equal(b.worker, null, "the worker ends once it has answered everything");
  assert.ok(helped.workers[0].terminated);
  const grid = b.grid;
  for (const key of ["component", "net"]) {
    const values = terminals.map((t) => t[key]);
    assert.deepEqual([...b[key]], values, key);
    assert.deepEqual([...grid.columnsByCell[key]], [...grid.cellItems].map((i) => values[i]), key);
  }
  assert.deepEqual([...b.pin], [...terminals.slice(0, -1).map((t) => t.pin), -1]);
  assert.ok(terminals.some((t) => t.net === 0) && terminals.some((t) => t.component === 0));
  for (const key of ["pads", "components", "nets"]) {
    const made = withWorker.page.nameTableOf(JSON.stringify(names[key]));
    assert.deepEqual([b.tables[key].lower, [...b.tables[key].start], b.tables[key].count],
      [made.lower, [...made.start], made.count], key);
  }
  assert.equal(b.tables.pinNames, false, "a list with an escape makes no table");
  // A page that left nothing for the worker (its record on one line, no columns of names) ends
  // it once drawn, and its idle reading of the names does not wait for it.
  const idle = fakeWorkers();
  const nothing = loadScript(idle.globals);
  nothing.elements.set("board-data", { textContent: JSON.stringify(JSON.parse(record)) });
  nothing.elements.set("board-arrays", { childNodes: comments.slice(0, comments.findIndex((c) =>
    c.data.startsWith("array id=terminal-component"))), remove() {} });
  nothing.page.setBoard(nothing.page.prepareBoard(nothing.page.readBoard(true)));
  assert.equal(idle.workers.length, 1);
  nothing.page.sendBoardWork(nothing.page.board());
  assert.equal(nothing.page.board().worker, null);
  assert.ok(idle.workers[0].terminated);
  for (const query of queries) {
    before.page.runSearch(query);
    if (query === queries[0]) {
      before.page.sendBoardWork(before.page.board());
      early.deliver();
    }
    for (const script of [read, alone, withWorker, before]) script.page.runSearch(query);
    for (const script of [alone, withWorker, before]) {
      assert.deepEqual([...script.page.found()], [...read.page.found()], query);
      assert.equal(script.page.foundCount(), read.page.foundCount(), query);
      assert.deepEqual([...script.page.foundGrid().cellItems], [...read.page.foundGrid().cellItems], query);
      assert.deepEqual([...script.page.foundGrid().cellStart], [...read.page.foundGrid().cellStart], query);
      assert.equal(script.elements.get("search-result").textContent, read.elements.get("search-result").textContent, query);
    }
    assert.ok(read.page.foundCount() > 0 || query === "nothing", query);
  }
});
