package flash.media {
public class H264VideoStreamSettings extends VideoStreamSettings {
    public function H264VideoStreamSettings() {
        super();
        this._codec = "H264Avc";
    }
    private var _profile:String = "baseline";
    private var _level:String = "2.1";
    public function get level():String { return this._level; }
    public function get profile():String { return this._profile; }
    public function setProfileLevel(profile:String, level:String):void {this._profile = profile; this._level = level;}
}
}
