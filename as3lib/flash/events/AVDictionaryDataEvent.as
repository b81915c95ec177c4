package flash.events {
import flash.utils.Dictionary;
public class AVDictionaryDataEvent extends Event {
    public static const AV_DICTIONARY_DATA:String = "avDictionaryData";
    public function AVDictionaryDataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, dictionary:Dictionary = null, time:Number = 0) {
        super(type, bubbles, cancelable);
        this._dictionary = dictionary;
        this._time = time;
    }
    private var _dictionary:Dictionary;
    public function get dictionary():Dictionary { return this._dictionary; }
    private var _time:Number;
    public function get time():Number { return this._time; }
    override public function clone():Event {
        return new AVDictionaryDataEvent(this.type, this.bubbles, this.cancelable, this.dictionary, this.time);
    }
    override public function toString():String {
        return this.formatToString("AVDictionaryDataEvent", "type", "bubbles", "cancelable", "eventPhase", "dictionary", "time");
    }
}
}
