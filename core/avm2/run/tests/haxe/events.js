// The target-phase steps of Events.hx on node's EventTarget: the lines it
// prints are those the movie prints with the "T " prefix. Listeners added
// during a dispatch are left out: node's EventTarget calls those added to
// the dispatching target in the same dispatch, the movie does not.
const say = (s) => console.log(s);
const d = new EventTarget();
const f1 = () => say("T one");
d.addEventListener("x", f1);
d.addEventListener("x", f1);
d.addEventListener("x", () => say("T two"));
say("T dispatch " + d.dispatchEvent(new Event("x")));
say("T dispatch " + d.dispatchEvent(new Event("x")));
d.removeEventListener("x", f1);
say("T dispatch " + d.dispatchEvent(new Event("x")));

d.addEventListener("y", (e) => {
    say("T y1 stopPropagation");
    e.stopPropagation();
});
d.addEventListener("y", () => say("T y2"));
say("T dispatch " + d.dispatchEvent(new Event("y")));

d.addEventListener("z", (e) => {
    say("T z1 stopImmediatePropagation");
    e.stopImmediatePropagation();
});
d.addEventListener("z", () => say("T z2"));
say("T dispatch " + d.dispatchEvent(new Event("z")));

d.addEventListener("c", (e) => {
    e.preventDefault();
    say("T c prevented " + e.defaultPrevented);
});
say("T dispatch " + d.dispatchEvent(new Event("c", {cancelable: true})));
say("T dispatch " + d.dispatchEvent(new Event("c", {cancelable: false})));

const e = new Event("p");
d.addEventListener("p", (ev) => say("T p phase " + ev.eventPhase + " same " + (ev.target === d) + " " + (ev.currentTarget === d)));
say("T before " + (e.target === null));
d.dispatchEvent(e);
say("T after " + (e.target === d));
say("T nobody " + d.dispatchEvent(new Event("nobody")));
