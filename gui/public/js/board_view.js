// The board as SVG: grid, coordinates, stones, and the marks laid over them (last move, move
// numbers, the engine's current best move, ranked hints, Black's forbidden points, the winning
// line). Each point has a transparent target carrying its coordinates, which the clicks read.

import { BLACK } from './rules.js';
import { pointName } from './record.js';
import { scoreText } from './protocol.js';

const SVG = 'http://www.w3.org/2000/svg';
const CELL = 40;
const MARGIN = 44; // room for the coordinates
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
  constructor(svg, onPoint) {
    this.svg = svg;
    this.size = 0;
    svg.addEventListener('click', (event) => {
      const spot = event.target.closest('[data-spot]');
      if (spot) onPoint(Number(spot.dataset.x), Number(spot.dataset.y));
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
      for (const y of [20, extent - 12]) labels.append(el('text', { x: this.at(i), y }, LETTERS[i]));
      for (const x of [18, extent - 18]) labels.append(el('text', { x, y: this.at(i) + 5 }, String(size - i)));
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

  // view: { size, moves, toMove, showNumbers, forbidden, hints, best, winLine, accepting }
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
    for (const p of view.forbidden) {
      if (occupied.has(p.y * size + p.x)) continue;
      const cx = this.at(p.x);
      const cy = this.at(p.y);
      const d = CELL * 0.2;
      const g = el('g', { class: 'forbidden', 'data-x': p.x, 'data-y': p.y });
      g.append(el('path', { d: `M${cx - d},${cy - d}L${cx + d},${cy + d}M${cx + d},${cy - d}L${cx - d},${cy + d}` }));
      this.marks.append(g);
    }
    view.hints.forEach((h, rank) => {
      if (occupied.has(h.y * size + h.x)) return;
      const cx = this.at(h.x);
      const cy = this.at(h.y);
      const g = el('g', { class: `hint${rank === 0 ? ' top' : ''}`, 'data-rank': rank + 1, 'data-x': h.x, 'data-y': h.y });
      g.append(el('circle', { cx, cy, r: CELL * 0.44 }));
      g.append(el('text', { x: cx, y: cy + 1, class: 'rank' }, String(rank + 1)));
      g.append(el('text', { x: cx, y: cy + 13, class: 'score' }, scoreText(h.score)));
      this.marks.append(g);
    });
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
      spot.classList.toggle('occupied', occupied.has(Number(spot.dataset.y) * size + Number(spot.dataset.x)));
    }
  }
}
