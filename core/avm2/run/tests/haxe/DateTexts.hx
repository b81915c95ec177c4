// The AS3 text forms of Date and Date.parse, reached past haxe's own Date
// API (the movie only: no other runtime writes these forms). haxe puts its
// own toString on Date's prototype, so that one is not printed.
class DateTexts {
    static function texts(d:Dynamic):Void {
        flash.Lib.trace(d.toDateString());
        flash.Lib.trace(d.toTimeString());
        flash.Lib.trace(d.toLocaleString());
        flash.Lib.trace(d.toLocaleTimeString());
        flash.Lib.trace(d.toUTCString());
    }

    static function main():Void {
        var D:Dynamic = untyped __global__["Date"];
        texts(untyped __new__(D, 0));
        var summer:Dynamic = untyped __new__(D, 2021, 6, 4, 9, 5, 7);
        texts(summer);
        flash.Lib.trace(D.parse("Sun Jul 4 09:05:07 GMT-0400 2021") == summer.getTime());
        flash.Lib.trace(D.parse(summer.toUTCString()) == summer.getTime());
        var early:Dynamic = untyped __new__(D, 0);
        early.setUTCFullYear(5);
        flash.Lib.trace(early.toUTCString());
        early.setUTCFullYear(10000);
        flash.Lib.trace(early.toUTCString());
        flash.Lib.trace(untyped __new__(D, Math.NaN).toUTCString());
        flash.Lib.trace(untyped __new__(D, 8.2e15).getUTCFullYear());
        flash.Lib.trace(untyped __new__(D, -1).getMilliseconds());
        flash.Lib.trace(D.UTC(2000, 0));
        flash.Lib.trace(untyped __new__(D, 99, 0).getFullYear());
        var d:Dynamic = untyped __new__(D, 2000, 2, 31);
        d.setMonth(1);
        flash.Lib.trace(d.getDate());
        d.setHours(10, untyped __global__["undefined"]);
        flash.Lib.trace(d.getTime());
    }
}
