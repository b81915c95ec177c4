// Dates in the local zone and in UTC: construction from fields (two-digit
// years included), every getter, every setter given all its arguments,
// Date.UTC, and the offset on both sides of daylight-saving changes.
function fields(d) {
  trace(d.getFullYear() + "-" + d.getMonth() + "-" + d.getDate() + " " + d.getDay() + " " + d.getHours() + ":" +
    d.getMinutes() + ":" + d.getSeconds() + "." + d.getMilliseconds() + " y" + d.getYear() + " o" + d.getTimezoneOffset());
  trace(d.getUTCFullYear() + "-" + d.getUTCMonth() + "-" + d.getUTCDate() + " " + d.getUTCDay() + " " + d.getUTCHours() +
    ":" + d.getUTCMinutes() + ":" + d.getUTCSeconds() + "." + d.getUTCMilliseconds() + " t" + d.getTime());
}
fields(new Date(2000, 0, 1));
fields(new Date(2000, 0));
fields(new Date(99, 11, 31, 23, 59, 59, 999));
fields(new Date(75, 6, 4, 3, 2, 1));
fields(new Date(1969, 11, 31, 23, 59, 59));
fields(new Date(1955, 4, 17, 6, 30));
fields(new Date(2024, 1, 29, 12, 0, 0, 1));
fields(new Date(2023, 13, 40, 30, 70, 70, 1500));
fields(new Date(2021, -3, -5, -2));
fields(new Date(0));
fields(new Date(-1));
fields(new Date(951782400000));
fields(new Date(2100, 1, 28));
fields(new Date(2000, 0, 1, 12, 30, 45, 250).valueOf() == new Date(2000, 0, 1, 12, 30, 45, 250).getTime() ? new Date(2001, 1, 3) : new Date(0));
trace(Date.UTC(1970, 0));
trace(Date.UTC(2000, 12));
trace(Date.UTC(2000, 1, 29, 23, 59, 59, 999));
trace(Date.UTC(1969, 0, 1, 0, 0, 0, 1));
trace(Date.UTC(1899, 11, 31));
// Offsets across the year: both sides of each daylight-saving change.
var marks = [Date.UTC(2021, 0, 15), Date.UTC(2021, 2, 14, 6), Date.UTC(2021, 2, 14, 8), Date.UTC(2021, 2, 28, 0),
  Date.UTC(2021, 2, 28, 2), Date.UTC(2021, 6, 1), Date.UTC(2021, 9, 31, 0), Date.UTC(2021, 9, 31, 2),
  Date.UTC(2021, 10, 7, 5), Date.UTC(2021, 10, 7, 7), Date.UTC(1975, 5, 1), Date.UTC(2035, 6, 1)];
for (var i = 0; i < marks.length; i++) {
  var m = new Date(marks[i]);
  trace(marks[i] + " " + m.getTimezoneOffset() + " " + m.getHours() + ":" + m.getMinutes() + " " + m.getDate());
}
var d = new Date(2010, 5, 15, 10, 20, 30, 400);
d.setFullYear(2012, 1, 29); fields(d);
d.setMonth(10, 11); fields(d);
d.setDate(3); fields(d);
d.setHours(17, 45, 12, 99); fields(d);
d.setMinutes(5, 6, 7); fields(d);
d.setSeconds(59, 999); fields(d);
d.setMilliseconds(1); fields(d);
trace(d.setTime(1234567890123));
fields(d);
d.setUTCFullYear(2019, 7, 9); fields(d);
d.setUTCMonth(2, 31); fields(d);
d.setUTCDate(1); fields(d);
d.setUTCHours(25, 61, 62, 1003); fields(d);
d.setUTCMinutes(0, 0, 0); fields(d);
d.setUTCSeconds(30, 500); fields(d);
d.setUTCMilliseconds(250); fields(d);
trace(d.setHours(8, 0, 0, 0));
trace(d.setUTCHours(8, 0, 0, 0));
