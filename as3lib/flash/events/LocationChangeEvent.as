package flash.events {
public class LocationChangeEvent extends Event {
    public static const LOCATION_CHANGE:String = "locationChange";
    public static const LOCATION_CHANGING:String = "locationChanging";
    public function LocationChangeEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, location:String = null) {
        super(type, bubbles, cancelable);
        this._location = location;
    }
    private var _location:String;
    public function get location():String { return this._location; }
    public function set location(value:String):void { this._location = value; }
    override public function clone():Event {
        return new LocationChangeEvent(this.type, this.bubbles, this.cancelable, this.location);
    }
    override public function toString():String {
        return this.formatToString("LocationChangeEvent", "type", "bubbles", "cancelable", "eventPhase", "location");
    }
}
}
