// Every toString and toUTCString text of years 1000 to 9999 reads back as
// its time value without the milliseconds.
@:native("Date") extern class As3Date {
    @:ns("http://adobe.com/AS3/2006/builtin") function toString():String;
}

class DateRoundTrip {
    static function main():Void {
        var D:Dynamic = untyped __global__["Date"];
        var checked = 0;
        var failures:Array<String> = [];
        var year = 1000;
        var step = 0;
        while (year <= 9999) {
            var d:Dynamic = untyped __new__(D, 0);
            d.setUTCFullYear(year, step % 12, 1 + step % 28);
            d.setUTCHours(step % 24, (step * 7) % 60, (step * 13) % 60, step % 1000);
            var t:Float = d.getTime();
            var want = t - d.getUTCMilliseconds();
            for (text in [((d : As3Date).toString() : String), (d.toUTCString() : String)]) {
                checked++;
                if (D.parse(text) != want && failures.length < 3) failures.push(text);
            }
            year += 1;
            step += 1;
        }
        flash.Lib.trace("checked " + checked + ", failures: " + failures.join(" | "));
    }
}
