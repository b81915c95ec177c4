package {
public dynamic class Date {
    // The natives see exactly the arguments given: an omitted one differs
    // from an explicit undefined.
    public function Date(year:* = void 0, month:* = void 0, date:* = void 0, hours:* = void 0, minutes:* = void 0,
                         seconds:* = void 0, ms:* = void 0) {
        this.init(arguments);
    }
    private native function init(args:Array):void;
    public static const length:int = 7;
    public static native function parse(s:* = void 0):Number;
    public static native function UTC(year:*, month:*, date:* = 1, hours:* = 0, minutes:* = 0, seconds:* = 0,
                                      ms:* = 0, ...rest):Number;
    AS3 native function getTime():Number;
    AS3 native function getFullYear():Number;
    AS3 native function getMonth():Number;
    AS3 native function getDate():Number;
    AS3 native function getDay():Number;
    AS3 native function getHours():Number;
    AS3 native function getMinutes():Number;
    AS3 native function getSeconds():Number;
    AS3 native function getMilliseconds():Number;
    AS3 native function getUTCFullYear():Number;
    AS3 native function getUTCMonth():Number;
    AS3 native function getUTCDate():Number;
    AS3 native function getUTCDay():Number;
    AS3 native function getUTCHours():Number;
    AS3 native function getUTCMinutes():Number;
    AS3 native function getUTCSeconds():Number;
    AS3 native function getUTCMilliseconds():Number;
    AS3 native function getTimezoneOffset():Number;
    AS3 function valueOf():Number { return this.AS3::getTime(); }
    AS3 function setTime(t:* = void 0):Number { return this._setTime(t); }
    AS3 native function setFullYear(...args):Number;
    AS3 native function setMonth(...args):Number;
    AS3 native function setDate(...args):Number;
    AS3 native function setHours(...args):Number;
    AS3 native function setMinutes(...args):Number;
    AS3 native function setSeconds(...args):Number;
    AS3 native function setMilliseconds(...args):Number;
    AS3 native function setUTCFullYear(...args):Number;
    AS3 native function setUTCMonth(...args):Number;
    AS3 native function setUTCDate(...args):Number;
    AS3 native function setUTCHours(...args):Number;
    AS3 native function setUTCMinutes(...args):Number;
    AS3 native function setUTCSeconds(...args):Number;
    AS3 native function setUTCMilliseconds(...args):Number;
    AS3 native function toString():String;
    AS3 native function toDateString():String;
    AS3 native function toTimeString():String;
    AS3 native function toLocaleString():String;
    AS3 native function toLocaleTimeString():String;
    AS3 native function toUTCString():String;
    AS3 function toLocaleDateString():String { return this.AS3::toDateString(); }
    private native function _setTime(t:Number):Number;
    public function get fullYear():Number { return this.AS3::getFullYear(); }
    public function set fullYear(v:Number):void { this.AS3::setFullYear(v); }
    public function get fullYearUTC():Number { return this.AS3::getUTCFullYear(); }
    public function set fullYearUTC(v:Number):void { this.AS3::setUTCFullYear(v); }
    public function get month():Number { return this.AS3::getMonth(); }
    public function set month(v:Number):void { this.AS3::setMonth(v); }
    public function get monthUTC():Number { return this.AS3::getUTCMonth(); }
    public function set monthUTC(v:Number):void { this.AS3::setUTCMonth(v); }
    public function get date():Number { return this.AS3::getDate(); }
    public function set date(v:Number):void { this.AS3::setDate(v); }
    public function get dateUTC():Number { return this.AS3::getUTCDate(); }
    public function set dateUTC(v:Number):void { this.AS3::setUTCDate(v); }
    public function get hours():Number { return this.AS3::getHours(); }
    public function set hours(v:Number):void { this.AS3::setHours(v); }
    public function get hoursUTC():Number { return this.AS3::getUTCHours(); }
    public function set hoursUTC(v:Number):void { this.AS3::setUTCHours(v); }
    public function get minutes():Number { return this.AS3::getMinutes(); }
    public function set minutes(v:Number):void { this.AS3::setMinutes(v); }
    public function get minutesUTC():Number { return this.AS3::getUTCMinutes(); }
    public function set minutesUTC(v:Number):void { this.AS3::setUTCMinutes(v); }
    public function get seconds():Number { return this.AS3::getSeconds(); }
    public function set seconds(v:Number):void { this.AS3::setSeconds(v); }
    public function get secondsUTC():Number { return this.AS3::getUTCSeconds(); }
    public function set secondsUTC(v:Number):void { this.AS3::setUTCSeconds(v); }
    public function get milliseconds():Number { return this.AS3::getMilliseconds(); }
    public function set milliseconds(v:Number):void { this.AS3::setMilliseconds(v); }
    public function get millisecondsUTC():Number { return this.AS3::getUTCMilliseconds(); }
    public function set millisecondsUTC(v:Number):void { this.AS3::setUTCMilliseconds(v); }
    public function get time():Number { return this.AS3::getTime(); }
    public function set time(v:Number):void { this.AS3::setTime(v); }
    public function get timezoneOffset():Number { return this.AS3::getTimezoneOffset(); }
    public function get day():Number { return this.AS3::getDay(); }
    public function get dayUTC():Number { return this.AS3::getUTCDay(); }

    // Public calls reach the methods through the prototype, where movies
    // may replace them.
    Date.prototype.getTime = function():* { var d:Date = this; return d.AS3::getTime(); };
    Date.prototype.getFullYear = function():* { var d:Date = this; return d.AS3::getFullYear(); };
    Date.prototype.getMonth = function():* { var d:Date = this; return d.AS3::getMonth(); };
    Date.prototype.getDate = function():* { var d:Date = this; return d.AS3::getDate(); };
    Date.prototype.getDay = function():* { var d:Date = this; return d.AS3::getDay(); };
    Date.prototype.getHours = function():* { var d:Date = this; return d.AS3::getHours(); };
    Date.prototype.getMinutes = function():* { var d:Date = this; return d.AS3::getMinutes(); };
    Date.prototype.getSeconds = function():* { var d:Date = this; return d.AS3::getSeconds(); };
    Date.prototype.getMilliseconds = function():* { var d:Date = this; return d.AS3::getMilliseconds(); };
    Date.prototype.getUTCFullYear = function():* { var d:Date = this; return d.AS3::getUTCFullYear(); };
    Date.prototype.getUTCMonth = function():* { var d:Date = this; return d.AS3::getUTCMonth(); };
    Date.prototype.getUTCDate = function():* { var d:Date = this; return d.AS3::getUTCDate(); };
    Date.prototype.getUTCDay = function():* { var d:Date = this; return d.AS3::getUTCDay(); };
    Date.prototype.getUTCHours = function():* { var d:Date = this; return d.AS3::getUTCHours(); };
    Date.prototype.getUTCMinutes = function():* { var d:Date = this; return d.AS3::getUTCMinutes(); };
    Date.prototype.getUTCSeconds = function():* { var d:Date = this; return d.AS3::getUTCSeconds(); };
    Date.prototype.getUTCMilliseconds = function():* { var d:Date = this; return d.AS3::getUTCMilliseconds(); };
    Date.prototype.getTimezoneOffset = function():* { var d:Date = this; return d.AS3::getTimezoneOffset(); };
    Date.prototype.valueOf = function():* { var d:Date = this; return d.AS3::valueOf(); };
    Date.prototype.toString = function():* { var d:Date = this; return d.AS3::toString(); };
    Date.prototype.toDateString = function():* { var d:Date = this; return d.AS3::toDateString(); };
    Date.prototype.toTimeString = function():* { var d:Date = this; return d.AS3::toTimeString(); };
    Date.prototype.toLocaleString = function():* { var d:Date = this; return d.AS3::toLocaleString(); };
    Date.prototype.toLocaleTimeString = function():* { var d:Date = this; return d.AS3::toLocaleTimeString(); };
    Date.prototype.toUTCString = function():* { var d:Date = this; return d.AS3::toUTCString(); };
    Date.prototype.toLocaleDateString = function():* { var d:Date = this; return d.AS3::toLocaleDateString(); };
    Date.prototype.setTime = function(t:* = void 0):* { var d:Date = this; return d.AS3::setTime(t); };
    Date.prototype.setFullYear = function(...args):* { var d:Date = this; return d.AS3::setFullYear.apply(d, args); };
    Date.prototype.setMonth = function(...args):* { var d:Date = this; return d.AS3::setMonth.apply(d, args); };
    Date.prototype.setDate = function(...args):* { var d:Date = this; return d.AS3::setDate.apply(d, args); };
    Date.prototype.setHours = function(...args):* { var d:Date = this; return d.AS3::setHours.apply(d, args); };
    Date.prototype.setMinutes = function(...args):* { var d:Date = this; return d.AS3::setMinutes.apply(d, args); };
    Date.prototype.setSeconds = function(...args):* { var d:Date = this; return d.AS3::setSeconds.apply(d, args); };
    Date.prototype.setMilliseconds = function(...args):* { var d:Date = this; return d.AS3::setMilliseconds.apply(d, args); };
    Date.prototype.setUTCFullYear = function(...args):* { var d:Date = this; return d.AS3::setUTCFullYear.apply(d, args); };
    Date.prototype.setUTCMonth = function(...args):* { var d:Date = this; return d.AS3::setUTCMonth.apply(d, args); };
    Date.prototype.setUTCDate = function(...args):* { var d:Date = this; return d.AS3::setUTCDate.apply(d, args); };
    Date.prototype.setUTCHours = function(...args):* { var d:Date = this; return d.AS3::setUTCHours.apply(d, args); };
    Date.prototype.setUTCMinutes = function(...args):* { var d:Date = this; return d.AS3::setUTCMinutes.apply(d, args); };
    Date.prototype.setUTCSeconds = function(...args):* { var d:Date = this; return d.AS3::setUTCSeconds.apply(d, args); };
    Date.prototype.setUTCMilliseconds = function(...args):* { var d:Date = this; return d.AS3::setUTCMilliseconds.apply(d, args); };
    Date.prototype.toJSON = function(k:* = void 0):* { var d:Date = this; return d.AS3::toString(); };
    Date.prototype.setPropertyIsEnumerable("getTime", false);
    Date.prototype.setPropertyIsEnumerable("getFullYear", false);
    Date.prototype.setPropertyIsEnumerable("getMonth", false);
    Date.prototype.setPropertyIsEnumerable("getDate", false);
    Date.prototype.setPropertyIsEnumerable("getDay", false);
    Date.prototype.setPropertyIsEnumerable("getHours", false);
    Date.prototype.setPropertyIsEnumerable("getMinutes", false);
    Date.prototype.setPropertyIsEnumerable("getSeconds", false);
    Date.prototype.setPropertyIsEnumerable("getMilliseconds", false);
    Date.prototype.setPropertyIsEnumerable("getUTCFullYear", false);
    Date.prototype.setPropertyIsEnumerable("getUTCMonth", false);
    Date.prototype.setPropertyIsEnumerable("getUTCDate", false);
    Date.prototype.setPropertyIsEnumerable("getUTCDay", false);
    Date.prototype.setPropertyIsEnumerable("getUTCHours", false);
    Date.prototype.setPropertyIsEnumerable("getUTCMinutes", false);
    Date.prototype.setPropertyIsEnumerable("getUTCSeconds", false);
    Date.prototype.setPropertyIsEnumerable("getUTCMilliseconds", false);
    Date.prototype.setPropertyIsEnumerable("getTimezoneOffset", false);
    Date.prototype.setPropertyIsEnumerable("valueOf", false);
    Date.prototype.setPropertyIsEnumerable("toString", false);
    Date.prototype.setPropertyIsEnumerable("toDateString", false);
    Date.prototype.setPropertyIsEnumerable("toTimeString", false);
    Date.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Date.prototype.setPropertyIsEnumerable("toLocaleTimeString", false);
    Date.prototype.setPropertyIsEnumerable("toUTCString", false);
    Date.prototype.setPropertyIsEnumerable("toLocaleDateString", false);
    Date.prototype.setPropertyIsEnumerable("setTime", false);
    Date.prototype.setPropertyIsEnumerable("setFullYear", false);
    Date.prototype.setPropertyIsEnumerable("setMonth", false);
    Date.prototype.setPropertyIsEnumerable("setDate", false);
    Date.prototype.setPropertyIsEnumerable("setHours", false);
    Date.prototype.setPropertyIsEnumerable("setMinutes", false);
    Date.prototype.setPropertyIsEnumerable("setSeconds", false);
    Date.prototype.setPropertyIsEnumerable("setMilliseconds", false);
    Date.prototype.setPropertyIsEnumerable("setUTCFullYear", false);
    Date.prototype.setPropertyIsEnumerable("setUTCMonth", false);
    Date.prototype.setPropertyIsEnumerable("setUTCDate", false);
    Date.prototype.setPropertyIsEnumerable("setUTCHours", false);
    Date.prototype.setPropertyIsEnumerable("setUTCMinutes", false);
    Date.prototype.setPropertyIsEnumerable("setUTCSeconds", false);
    Date.prototype.setPropertyIsEnumerable("setUTCMilliseconds", false);
    Date.prototype.setPropertyIsEnumerable("toJSON", false);
}
}
