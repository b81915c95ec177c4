// watchers: called with the name, old and new values and the user data;
// what they return is stored; unwatch ends them
function trace(s) { console.log(String(s)); }
function watch(o, name, fn, data) {
    var value = o[name];
    Object.defineProperty(o, name, {
        get: function () { return value; },
        set: function (v) { value = fn.call(o, name, value, v, data); },
        enumerable: true, configurable: true
    });
}
function unwatch(o, name) {
    var value = o[name];
    delete o[name];
    o[name] = value;
}
var o = {};
o.x = 1;
watch(o, "x", function (prop, oldv, newv, data) {
    trace(prop + " " + oldv + " -> " + newv + " " + data);
    return newv * 10;
}, "tag");
o.x = 2;
trace(o.x);
o.x = 3;
trace(o.x);
unwatch(o, "x");
o.x = 4;
trace(o.x);
var seen = 0;
watch(o, "y", function (prop, oldv, newv) { seen = seen + 1; return newv + seen; }, 0);
o.y = 7;
o.y = 7;
trace(o.y);
trace(seen);
