// The board page's own script (src/view/viewer_*.js, read from there, not copied) run under
// Node with a stand-in for the page's document: the layers kept in the address, and a board
// whose extent is not finite.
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
const PARTS = ["data", "draw", "find"];

/** A stand-in for any element the script touches. */
function element() {
  return {
    textContent: "", value: "", hidden: false, dataset: {}, style: {}, width: 0, height: 0,
    clientWidth: 800, clientHeight: 600, childNodes: [],
    getContext: () => ({}), getBoundingClientRect: () => ({ left: 0, top: 0, width: 800, height: 600 }),
    addEventListener() {}, remove() {},
  };
}

/** The script's parts in one scope, as the page has them, and a handle on their functions. */
function loadScript() {
  const source = PARTS.map((part) => fs.readFileSync(path.join(ROOT, "src", "view", "viewer_" + part + ".js"), "utf8"));
  const elements = new Map();
  const sandbox = {
    document: { getElementById: (id) => elements.get(id) || elements.set(id, element()).get(id) },
    window: {
      location: { hash: "" }, devicePixelRatio: 1, history: { replaceState() {} },
      requestAnimationFrame() {}, setTimeout() { return 0; }, clearTimeout() {},
    },
    Node: { COMMENT_NODE: 8 },
    performance: { now: () => 0 },
    result: null,
  };
  const glue = `
    result = {
      setBoard: (b) => { board = b; }, board: () => board, state: state, STRAY: STRAY,
      fragmentOf: fragmentOf, applyFragment: applyFragment, prepareBoard: prepareBoard,
    };`;
  vm.runInNewContext('(function () {\n"use strict";\n' + source.join("\n") + glue + "\n})();", sandbox);
  return { page: sandbox.result, window: sandbox.window };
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
