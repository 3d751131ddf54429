// The game's moves as a list of buttons: the current one highlighted, those stepped back over
// greyed, the marked ones (a review's worst moves) flagged. A click picks that move's position.

import { pointName } from './record.js';

export class MoveList {
  constructor(list, onPly) {
    this.list = list;
    this.onPly = onPly;
    this.shown = '';
  }

  // line: every move; ply: how many are on the board; marked: plies to flag.
  render(line, ply, size, marked) {
    const signature = JSON.stringify([line, ply, size, marked]);
    if (signature === this.shown) return;
    this.shown = signature;
    const list = this.list;
    list.replaceChildren(...line.map((m, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.ply = String(i + 1);
      button.textContent = pointName(m, size);
      button.className = i % 2 === 0 ? 'black' : 'white';
      if (i + 1 === ply) button.classList.add('current');
      if (i + 1 > ply) button.classList.add('ahead');
      if (marked.includes(i + 1)) {
        button.classList.add('mistake');
        button.title = 'One of the moves that lost the most';
      }
      button.addEventListener('click', () => this.onPly(i + 1));
      item.append(button);
      return item;
    }));
    // The current move stays in sight inside the list; the page itself does not scroll.
    const current = list.querySelector('.current');
    if (current) {
      const top = current.offsetTop;
      if (top < list.scrollTop || top + current.offsetHeight > list.scrollTop + list.clientHeight) {
        list.scrollTop = top - list.clientHeight / 2;
      }
    }
  }
}
