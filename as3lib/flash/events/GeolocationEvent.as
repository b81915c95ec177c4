package flash.events {
public class GeolocationEvent extends Event {
    public static const UPDATE:String = "update";
    public function GeolocationEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, latitude:Number = 0, longitude:Number = 0, altitude:Number = 0, horizontalAccuracy:Number = 0, verticalAccuracy:Number = 0, speed:Number = 0, heading:Number = 0, timestamp:Number = 0) {
        super(type, bubbles, cancelable);
        this._latitude = latitude;
        this._longitude = longitude;
        this._altitude = altitude;
        this._horizontalAccuracy = horizontalAccuracy;
        this._verticalAccuracy = verticalAccuracy;
        this._speed = speed;
        this._heading = heading;
        this._timestamp = timestamp;
    }
    private var _latitude:Number;
    public function get latitude():Number { return this._latitude; }
    public function set latitude(value:Number):void { this._latitude = value; }
    private var _longitude:Number;
    public function get longitude():Number { return this._longitude; }
    public function set longitude(value:Number):void { this._longitude = value; }
    private var _altitude:Number;
    public function get altitude():Number { return this._altitude; }
    public function set altitude(value:Number):void { this._altitude = value; }
    private var _horizontalAccuracy:Number;
    public function get horizontalAccuracy():Number { return this._horizontalAccuracy; }
    public function set horizontalAccuracy(value:Number):void { this._horizontalAccuracy = value; }
    private var _verticalAccuracy:Number;
    public function get verticalAccuracy():Number { return this._verticalAccuracy; }
    public function set verticalAccuracy(value:Number):void { this._verticalAccuracy = value; }
    private var _speed:Number;
    public function get speed():Number { return this._speed; }
    public function set speed(value:Number):void { this._speed = value; }
    private var _heading:Number;
    public function get heading():Number { return this._heading; }
    public function set heading(value:Number):void { this._heading = value; }
    private var _timestamp:Number;
    public function get timestamp():Number { return this._timestamp; }
    public function set timestamp(value:Number):void { this._timestamp = value; }
    override public function clone():Event {
        return new GeolocationEvent(this.type, this.bubbles, this.cancelable, this.latitude, this.longitude, this.altitude, this.horizontalAccuracy, this.verticalAccuracy, this.speed, this.heading, this.timestamp);
    }
    override public function toString():String {
        return this.formatToString("GeolocationEvent", "type", "bubbles", "cancelable", "eventPhase", "latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy", "speed", "heading", "timestamp");
    }
}
}
