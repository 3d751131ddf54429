// A reviewed game: the evaluation of every position drawn over the moves as a graph, Black's
// win chance upwards, with the moves that lost the most marked. A click on the graph picks the
// position under it.

import { readScore } from './evaluation.js';

const SVG = 'http://www.w3.org/2000/svg';
const WIDTH = 600;
const HEIGHT = 120;
// A move is marked when it lowered its player's win chance by at least this much; at most
// MAX_MARKED moves are marked, the worst ones.
export const MISTAKE_DROP = 0.12;
export const MAX_MARKED = 3;

function el(name, attributes = {}) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

// The moves that lost the most. `scores[i]` is the score of the position after i moves from
// Black's view (null where unknown); move i + 1 leads from position i to position i + 1 and was
// Black's when i is even. Returns [{ ply: i + 1, drop }], the worst first.
export function worstMoves(scores) {
  const found = [];
  for (let i = 0; i + 1 < scores.length; ++i) {
    if (scores[i] === null || scores[i + 1] === null) continue;
    const before = readScore(scores[i]).chance;
    const after = readScore(scores[i + 1]).chance;
    const drop = i % 2 === 0 ? before - after : after - before;
    if (drop >= MISTAKE_DROP) found.push({ ply: i + 1, drop });
  }
  return found.sort((a, b) => b.drop - a.drop).slice(0, MAX_MARKED);
}

// The graph is drawn in the pixels it is shown in, so that its dots stay round, and inset by a
// dot's size, so that the first and last dots are whole.
const DOT = 5;
const INSET = DOT + 2;

export class ReviewGraph {
  constructor(svg, onPly) {
    this.svg = svg;
    this.count = 0;
    this.width = WIDTH;
    this.height = HEIGHT;
    this.last = null;
    svg.addEventListener('click', (event) => {
      if (this.count === 0) return;
      const box = svg.getBoundingClientRect();
      const fraction = (event.clientX - box.left - INSET) / Math.max(1, box.width - 2 * INSET);
      onPly(Math.max(0, Math.min(this.count, Math.round(fraction * this.count))));
    });
    // Drawn again at its new size when the page's layout changes.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(() => {
        if (this.last && (svg.clientWidth !== this.width || svg.clientHeight !== this.height)) this.render(...this.last);
      }).observe(svg);
    }
  }

  x(ply) {
    return INSET + (this.count ? (ply / this.count) * (this.width - 2 * INSET) : 0);
  }

  y(score) {
    return INSET + (1 - readScore(score).chance) * (this.height - 2 * INSET);
  }

  // scores as for worstMoves, one per position of the game; `ply` the position shown.
  render(scores, ply, marked) {
    this.last = [scores, ply, marked];
    this.count = scores.length - 1;
    this.width = this.svg.clientWidth || WIDTH;
    this.height = this.svg.clientHeight || HEIGHT;
    const { width, height } = this;
    this.svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const middle = this.y(0);
    const parts = [el('rect', { class: 'graph-white', x: 0, y: 0, width, height })];
    // Black's share from the bottom, a point per position.
    let path = `M0,${height}L0,${scores[0] === null ? middle : this.y(scores[0])}`;
    scores.forEach((score, i) => {
      path += `L${this.x(i)},${score === null ? middle : this.y(score)}`;
    });
    path += `L${width},${scores[this.count] === null ? middle : this.y(scores[this.count])}L${width},${height}Z`;
    parts.push(el('path', { class: 'graph-black', d: path }));
    parts.push(el('line', { class: 'graph-middle', x1: 0, y1: middle, x2: width, y2: middle }));
    for (const { ply: p } of marked) {
      parts.push(el('circle', { class: 'graph-mistake', cx: this.x(p), cy: this.y(scores[p]), r: DOT, 'data-ply': p }));
    }
    parts.push(el('line', { class: 'graph-cursor', x1: this.x(ply), y1: 0, x2: this.x(ply), y2: height }));
    this.svg.replaceChildren(...parts);
  }
}
