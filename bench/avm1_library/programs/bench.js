// node's side: the same set-up, then the case timed; prints "name result seconds".
// The two sorts are written as node writes them (a numeric comparator; the
// default string order).
const fs = require('fs');
const vm = require('vm');
const path = require('path');
const which = process.argv[2];
vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'setup.js'), 'utf8'));
const work = {
  sort_numeric: 'nums.sort(function (a, b) { return a - b; }); result = nums[0] + " " + nums[99999];',
  sort_words: 'words.sort(); result = words[0] + " " + words[19999];',
}[which] || fs.readFileSync(path.join(__dirname, which + '.js'), 'utf8');
const script = new vm.Script(work);
const t0 = process.hrtime.bigint();
script.runInThisContext();
const t1 = process.hrtime.bigint();
console.log(which + ' ' + globalThis.result + ' ' + (Number(t1 - t0) / 1e9).toFixed(4));
