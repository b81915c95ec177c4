// Dates from components and from milliseconds, local and UTC fields across a
// daylight-saving change, carries of out-of-range components, and the text
// forms haxe builds from the getters.
class Dates {
    static function fields(d:Date):String {
        return [
            d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds()
        ].join(" ") + " | " + [
            d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCDay(), d.getUTCHours(), d.getUTCMinutes(),
            d.getUTCSeconds()
        ].join(" ") + " | tz " + d.getTimezoneOffset();
    }

    static function show(label:String, d:Date):Void {
        Out.line(label + ": " + d.toString() + " = " + Std.string(d.getTime()) + " | " + fields(d));
    }

    static function main():Void {
        show("epoch", Date.fromTime(0));
        show("before epoch", Date.fromTime(-1000));
        show("y2k", new Date(2000, 0, 1, 0, 0, 0));
        show("leap day", new Date(2000, 1, 29, 12, 30, 45));
        show("month carry", new Date(2000, 12, 1, 0, 0, 0));
        show("day zero", new Date(2000, 0, 0, 0, 0, 0));
        show("hour carry", new Date(2000, 0, 1, 25, 0, 0));
        show("negative minute", new Date(2000, 0, 1, 0, -1, 0));
        show("summer", new Date(2021, 6, 4, 9, 15, 0));
        show("winter", new Date(2021, 11, 25, 18, 0, 0));
        // The hour skipped when daylight time begins reads as daylight time;
        // the repeated hour is left out (node takes the earlier instant).
        show("spring gap", new Date(2021, 2, 14, 2, 30, 0));
        show("fall back", new Date(2021, 10, 7, 3, 30, 0));
        show("from time", Date.fromTime(1234567890123.0));
        show("past", new Date(1950, 5, 15, 8, 0, 0));
        show("far future", new Date(2500, 0, 31, 23, 59, 59));
        show("from string", Date.fromString("2010-10-20 11:22:33"));
        show("from day string", Date.fromString("1999-12-31"));
        var a = new Date(2020, 1, 28, 0, 0, 0);
        var b = DateTools.delta(a, DateTools.days(2));
        show("delta", b);
        Out.line("days in Feb 2020: " + DateTools.getMonthDays(a));
        Out.line("format: " + DateTools.format(new Date(2009, 2, 1, 7, 5, 9), "%Y/%m/%d %H:%M:%S"));
        Out.line("order: " + (a.getTime() < b.getTime()) + " " + (b.getTime() - a.getTime()));
    }
}
