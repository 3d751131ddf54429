// The board as SVG: grid, coordinates, stones, and the marks laid over them (last move, move
// numbers, the engine's current best move, ranked hints, a principal variation as numbered
// see-through stones, Black's forbidden points, the winning line). Each point has a transparent
// target carrying its coordinates, which the clicks read.

import { BLACK } from './rules.js';
import { pointName } from './record.js';

const SVG = 'http://www.w3.org/2000/svg';
const CELL = 40;
const MARGIN = 46; // room for the coordinates
const LABEL_INSET = 16; // the coordinates' distance from the board's edge
const HINT_SIDE = CELL * 0.84;
const LETTERS = 'abcdefghijklmnopqrst';

function el(name, attributes = {}, text) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

function starPoints(size) {
  if (size < 9) return [];
  const edge = size >= 13 ? 3 : 2;
  const far = size - 1 - edge;
  const points = [[edge, edge], [edge, far], [far, edge], [far, far]];
  if (size % 2 === 1) points.push([(size - 1) / 2, (size - 1) / 2]);
  return points;
}

export class BoardView {
  // onPoint(x, y) on a click; onHint(rank or null) as the pointer enters or leaves a hint.
  constructor(svg, onPoint, onHint = () => {}) {
    this.svg = svg;
    this.size = 0;
    this.hintAt = new Map();
    svg.addEventListener('click', (event) => {
      const spot = event.target.closest('[data-spot]');
      if (spot) onPoint(Number(spot.dataset.x), Number(spot.dataset.y));
    });
    // Hints lie under the click targets: the point under the pointer says which hint it is.
    svg.addEventListener('pointerover', (event) => {
      const spot = event.target.closest('[data-spot]');
      const rank = spot ? this.hintAt.get(`${spot.dataset.x},${spot.dataset.y}`) : undefined;
      if (rank !== this.hovered) {
        this.hovered = rank;
        onHint(rank ?? null);
      }
    });
    svg.addEventListener('pointerleave', () => {
      if (this.hovered !== undefined) {
        this.hovered = undefined;
        onHint(null);
      }
    });
  }

  at(i) {
    return MARGIN + i * CELL;
  }

  // Grid, coordinates and click targets: redrawn only when the size changes.
  layout(size) {
    this.size = size;
    const svg = this.svg;
    svg.replaceChildren();
    const extent = 2 * MARGIN + (size - 1) * CELL;
    svg.setAttribute('viewBox', `0 0 ${extent} ${extent}`);
    svg.append(el('rect', { class: 'wood', x: 0, y: 0, width: extent, height: extent, rx: 10 }));
    const grid = el('g', { class: 'grid' });
    const last = this.at(size - 1);
    for (let i = 0; i < size; ++i) {
      const p = this.at(i);
      const edge = i === 0 || i === size - 1 ? ' edge' : '';
      grid.append(el('line', { x1: this.at(0), y1: p, x2: last, y2: p, class: `gridline${edge}` }));
      grid.append(el('line', { x1: p, y1: this.at(0), x2: p, y2: last, class: `gridline${edge}` }));
    }
    for (const [x, y] of starPoints(size)) {
      grid.append(el('circle', { cx: this.at(x), cy: this.at(y), r: 4, class: 'star' }));
    }
    const labels = el('g', { class: 'labels' });
    for (let i = 0; i < size; ++i) {
      for (const y of [LABEL_INSET + 5, extent - LABEL_INSET + 5]) {
        labels.append(el('text', { x: this.at(i), y }, LETTERS[i]));
      }
      for (const x of [LABEL_INSET, extent - LABEL_INSET]) {
        labels.append(el('text', { x, y: this.at(i) + 5 }, String(size - i)));
      }
    }
    this.stones = el('g', { class: 'stones' });
    this.marks = el('g', { class: 'marks' });
    this.spots = el('g', { class: 'spots' });
    for (let y = 0; y < size; ++y) {
      for (let x = 0; x < size; ++x) {
        const spot = el('g', { 'data-spot': '', 'data-x': x, 'data-y': y, class: 'spot' });
        spot.append(el('title', {}, pointName({ x, y }, size)));
        spot.append(el('circle', { cx: this.at(x), cy: this.at(y), r: CELL * 0.44, class: 'ghost' }));
        spot.append(el('rect', {
          x: this.at(x) - CELL / 2, y: this.at(y) - CELL / 2, width: CELL, height: CELL, class: 'target',
        }));
        this.spots.append(spot);
      }
    }
    svg.append(grid, labels, this.stones, this.marks, this.spots);
  }

  // view: { size, moves, toMove, showNumbers, forbidden, hints, hintText(hint), best, pv,
  // winLine, accepting }. pv: the moves of a variation from the position shown, its first by
  // the side to move; its stones carry the numbers the moves would have in the game.
  render(view) {
    if (view.size !== this.size) this.layout(view.size);
    const size = view.size;
    this.svg.classList.toggle('black-to-move', view.toMove === BLACK);
    this.svg.classList.toggle('accepting', view.accepting);
    this.stones.replaceChildren();
    this.marks.replaceChildren();
    const occupied = new Set();
    const r = CELL * 0.46;
    view.moves.forEach((m, i) => {
      occupied.add(m.y * size + m.x);
      const colour = i % 2 === 0 ? 'black' : 'white';
      const cx = this.at(m.x);
      const cy = this.at(m.y);
      this.stones.append(el('circle', {
        cx, cy, r, class: `stone ${colour}`, 'data-x': m.x, 'data-y': m.y, 'data-n': i + 1,
      }));
      const isLast = i === view.moves.length - 1;
      if (view.showNumbers) {
        this.marks.append(el('text', {
          x: cx, y: cy + 5, class: `number on-${colour}${isLast ? ' last' : ''}`,
        }, String(i + 1)));
      } else if (isLast) {
        this.marks.append(el('circle', { cx, cy, r: 6, class: `last-move on-${colour}` }));
      }
    });
    const forbidden = new Set();
    for (const p of view.forbidden) {
      if (occupied.has(p.y * size + p.x)) continue;
      forbidden.add(p.y * size + p.x);
      const cx = this.at(p.x);
      const cy = this.at(p.y);
      const d = CELL * 0.2;
      const g = el('g', { class: 'forbidden', 'data-x': p.x, 'data-y': p.y });
      g.append(el('path', { d: `M${cx - d},${cy - d}L${cx + d},${cy + d}M${cx + d},${cy - d}L${cx - d},${cy + d}` }));
      this.marks.append(g);
    }
    // A variation's stones, each on the first of its points that is free, numbered by the move
    // of the game each would be.
    const variation = [];
    const inVariation = new Set();
    (view.pv ?? []).forEach((m, i) => {
      const key = m.y * size + m.x;
      if (occupied.has(key) || inVariation.has(key) || m.x >= size || m.y >= size) return;
      inVariation.add(key);
      variation.push({ ...m, i });
    });
    // Hints are square tiles carrying their evaluation, unlike the round stones and numbers; a
    // variation's stone covers the tile of its point.
    this.hintAt.clear();
    view.hints.forEach((h, rank) => {
      if (occupied.has(h.y * size + h.x)) return;
      this.hintAt.set(`${h.x},${h.y}`, rank + 1);
      if (inVariation.has(h.y * size + h.x)) return;
      const cx = this.at(h.x);
      const cy = this.at(h.y);
      const g = el('g', { class: `hint${rank === 0 ? ' top' : ''}`, 'data-rank': rank + 1, 'data-x': h.x, 'data-y': h.y });
      g.append(el('rect', {
        x: cx - HINT_SIDE / 2, y: cy - HINT_SIDE / 2, width: HINT_SIDE, height: HINT_SIDE, rx: 5,
      }));
      // A unit sign is set small, so that the figure stays large on a small board.
      const text = view.hintText(h);
      const [, figure, unit] = /^(.*?)(%?)$/.exec(text);
      const score = el('text', { x: cx, y: cy + 6, class: 'score' }, figure);
      if (unit) score.append(el('tspan', { class: 'unit' }, unit));
      // A long mark ("W13", "≤66%") is squeezed to the tile's width rather than spill over it.
      if (figure.length > 2) {
        score.setAttribute('textLength', String(HINT_SIDE - 6));
        score.setAttribute('lengthAdjust', 'spacingAndGlyphs');
      }
      g.append(score);
      this.marks.append(g);
    });
    for (const m of variation) {
      const black = (m.i % 2 === 0) === (view.toMove === BLACK);
      const g = el('g', { class: `pv-stone ${black ? 'black' : 'white'}`, 'data-n': m.i + 1, 'data-x': m.x, 'data-y': m.y });
      g.append(el('circle', { cx: this.at(m.x), cy: this.at(m.y), r }));
      g.append(el('text', { x: this.at(m.x), y: this.at(m.y) + 6 }, String(view.moves.length + m.i + 1)));
      this.marks.append(g);
    }
    if (view.best && view.best.x >= 0 && view.best.y >= 0 && view.best.x < size && view.best.y < size &&
        !occupied.has(view.best.y * size + view.best.x)) {
      this.marks.append(el('circle', {
        cx: this.at(view.best.x), cy: this.at(view.best.y), r: CELL * 0.4, class: 'best',
        'data-x': view.best.x, 'data-y': view.best.y,
      }));
    }
    if (view.winLine?.length) {
      const ring = el('g', { class: 'win-line' });
      for (const p of view.winLine) ring.append(el('circle', { cx: this.at(p.x), cy: this.at(p.y), r: CELL * 0.47 }));
      this.marks.append(ring);
    }
    for (const spot of this.spots.children) {
      const key = Number(spot.dataset.y) * size + Number(spot.dataset.x);
      spot.classList.toggle('occupied', occupied.has(key));
      spot.classList.toggle('forbidden-spot', forbidden.has(key) && view.toMove === BLACK);
    }
  }
}
