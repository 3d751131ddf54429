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

export class ReviewGraph {
  constructor(svg, onPly) {
    this.svg = svg;
    this.count = 0;
    svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
    svg.setAttribute('preserveAspectRatio', 'none');
    svg.addEventListener('click', (event) => {
      if (this.count === 0) return;
      const box = svg.getBoundingClientRect();
      const fraction = (event.clientX - box.left) / box.width;
      onPly(Math.max(0, Math.min(this.count, Math.round(fraction * this.count))));
    });
  }

  x(ply) {
    return this.count ? (ply / this.count) * WIDTH : 0;
  }

  // scores as for worstMoves, one per position of the game; `ply` the position shown.
  render(scores, ply, marked) {
    this.count = scores.length - 1;
    const y = (score) => (1 - readScore(score).chance) * HEIGHT;
    const parts = [el('rect', { class: 'graph-white', x: 0, y: 0, width: WIDTH, height: HEIGHT })];
    // Black's share from the bottom, a step per position so that each move reads on its own.
    let path = `M0,${HEIGHT}`;
    scores.forEach((score, i) => {
      const level = score === null ? HEIGHT / 2 : y(score);
      path += `L${this.x(i)},${level}`;
    });
    path += `L${WIDTH},${HEIGHT}Z`;
    parts.push(el('path', { class: 'graph-black', d: path }));
    parts.push(el('line', { class: 'graph-middle', x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2 }));
    for (const { ply: p } of marked) {
      parts.push(el('circle', { class: 'graph-mistake', cx: this.x(p), cy: y(scores[p]), r: 5, 'data-ply': p }));
    }
    parts.push(el('line', { class: 'graph-cursor', x1: this.x(ply), y1: 0, x2: this.x(ply), y2: HEIGHT }));
    this.svg.replaceChildren(...parts);
  }
}
