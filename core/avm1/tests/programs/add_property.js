// getter/setter properties: on the object, inherited, read-only
function trace(s) { console.log(String(s)); }
function addProperty(o, name, get, set) {
    Object.defineProperty(o, name, { get: get, set: set || undefined, enumerable: true, configurable: true });
}
var o = {};
o._v = 1;
addProperty(o, "v", function () { trace("get " + this._v); return this._v; },
            function (x) { trace("set " + x); this._v = x * 2; });
trace(o.v);
o.v = 5;
trace(o.v);
var p = Object.create(o);
trace(p.v);
p.v = 3;
trace(p.v);
trace(o.v);
trace(p.hasOwnProperty("_v"));
addProperty(o, "r", function () { return "fixed"; }, null);
o.r = 9;
trace(o.r);
var count = 0;
addProperty(o, "n", function () { count = count + 1; return count; }, null);
trace(o.n + o.n + o.n);
