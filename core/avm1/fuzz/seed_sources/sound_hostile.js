var big = {length: 2e9};
var odd = {};
odd.valueOf = function () { return 1e300; };
odd.toString = function () { return "tone"; };
var args = [undefined, null, true, -1, 0, 1.5, -2, 70000, 3e9, -3e9, NaN, 1e308, "", "x", "_root", big, odd, _root, c];
var sounds = [new Sound(), new Sound(null), new Sound(c), new Sound("nowhere"), new Sound(odd), new Sound(_root)];
for (var i = 0; i < sounds.length; i++) {
  var s = sounds[i];
  for (var j = 0; j < args.length; j++) {
    var a = args[j];
    var b = args[(j * 7 + i) % args.length];
    s.setVolume(a); s.setPan(b); s.setTransform(a); s.setTransform({ll: a, lr: b, rr: a, rl: b});
    s.getVolume(); s.getPan(); s.getTransform();
    s.attachSound(a); s.start(a, b); s.start(b); s.stop(a); s.stop();
    s.getPosition(); s.getDuration(); s.setPosition(a); s.setDuration(b);
    s.getBytesLoaded(); s.getBytesTotal(); s.position; s.duration;
    if (j % 5 == 0) { s.loadSound(a, b); s.loadSound("http://localhost:1/none.mp3", a); s.start(); s.stop(); }
  }
  s.loadSound("x.mp3", true);
  s.loadSound("y.mp3", false);
}
var p = Sound.prototype;
p.start.call(_root, 1, 2); p.stop.call(big); p.setVolume.call(null, 5); p.attachSound.apply(c, [odd]);
p.getTransform.call(odd); p.loadSound.call({}, "z.mp3");
c.onEnterFrame = function () {
  var t = new Sound(this);
  t.setVolume(t.getVolume() - 7); t.setPan(t.getPan() + 13); t.start(-1, -1); t.stop(this);
};
trace(sounds.length);
// A load that gives up starts another, from inside the next loadSound.
var r = sounds[0];
var depth = 0;
r.onLoad = function (ok) {
  depth++;
  if (depth < 40) { this.loadSound("again.mp3", ok); }
  this.start(0, 65536); this.stop();
};
r.loadSound("x.mp3", true);
r.loadSound("y.mp3", false);
