package flash.net {
public final class NetGroupInfo {
    public function NetGroupInfo(postingSendDataBytesPerSecond:Number, postingSendControlBytesPerSecond:Number, postingReceiveDataBytesPerSecond:Number, postingReceiveControlBytesPerSecond:Number, routingSendBytesPerSecond:Number, routingReceiveBytesPerSecond:Number, objectReplicationSendBytesPerSecond:Number, objectReplicationReceiveBytesPerSecond:Number) {
        this._postingSendDataBytesPerSecond = postingSendDataBytesPerSecond; this._postingSendControlBytesPerSecond = postingSendControlBytesPerSecond; this._postingReceiveDataBytesPerSecond = postingReceiveDataBytesPerSecond; this._postingReceiveControlBytesPerSecond = postingReceiveControlBytesPerSecond; this._routingSendBytesPerSecond = routingSendBytesPerSecond; this._routingReceiveBytesPerSecond = routingReceiveBytesPerSecond; this._objectReplicationSendBytesPerSecond = objectReplicationSendBytesPerSecond; this._objectReplicationReceiveBytesPerSecond = objectReplicationReceiveBytesPerSecond;
    }
    private var _postingSendDataBytesPerSecond:Number;
    public function get postingSendDataBytesPerSecond():Number { return this._postingSendDataBytesPerSecond; }
    private var _postingSendControlBytesPerSecond:Number;
    public function get postingSendControlBytesPerSecond():Number { return this._postingSendControlBytesPerSecond; }
    private var _postingReceiveDataBytesPerSecond:Number;
    public function get postingReceiveDataBytesPerSecond():Number { return this._postingReceiveDataBytesPerSecond; }
    private var _postingReceiveControlBytesPerSecond:Number;
    public function get postingReceiveControlBytesPerSecond():Number { return this._postingReceiveControlBytesPerSecond; }
    private var _routingSendBytesPerSecond:Number;
    public function get routingSendBytesPerSecond():Number { return this._routingSendBytesPerSecond; }
    private var _routingReceiveBytesPerSecond:Number;
    public function get routingReceiveBytesPerSecond():Number { return this._routingReceiveBytesPerSecond; }
    private var _objectReplicationSendBytesPerSecond:Number;
    public function get objectReplicationSendBytesPerSecond():Number { return this._objectReplicationSendBytesPerSecond; }
    private var _objectReplicationReceiveBytesPerSecond:Number;
    public function get objectReplicationReceiveBytesPerSecond():Number { return this._objectReplicationReceiveBytesPerSecond; }
    public function toString():String { return "postingSendDataBytesPerSecond=" + this._postingSendDataBytesPerSecond + " postingSendControlBytesPerSecond=" + this._postingSendControlBytesPerSecond + " postingReceiveDataBytesPerSecond=" + this._postingReceiveDataBytesPerSecond + " postingReceiveControlBytesPerSecond=" + this._postingReceiveControlBytesPerSecond + " routingSendBytesPerSecond=" + this._routingSendBytesPerSecond + " routingReceiveBytesPerSecond=" + this._routingReceiveBytesPerSecond + " objectReplicationSendBytesPerSecond=" + this._objectReplicationSendBytesPerSecond + " objectReplicationReceiveBytesPerSecond=" + this._objectReplicationReceiveBytesPerSecond; }
}
}
