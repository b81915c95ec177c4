package flash.net {
public final class NetStreamMulticastInfo {
    private var _sendDataBytesPerSecond:Number = 0;
    public function get sendDataBytesPerSecond():Number { return this._sendDataBytesPerSecond; }
    private var _sendControlBytesPerSecond:Number = 0;
    public function get sendControlBytesPerSecond():Number { return this._sendControlBytesPerSecond; }
    private var _receiveDataBytesPerSecond:Number = 0;
    public function get receiveDataBytesPerSecond():Number { return this._receiveDataBytesPerSecond; }
    private var _receiveControlBytesPerSecond:Number = 0;
    public function get receiveControlBytesPerSecond():Number { return this._receiveControlBytesPerSecond; }
    private var _bytesPushedToPeers:Number = 0;
    public function get bytesPushedToPeers():Number { return this._bytesPushedToPeers; }
    private var _fragmentsPushedToPeers:Number = 0;
    public function get fragmentsPushedToPeers():Number { return this._fragmentsPushedToPeers; }
    private var _bytesRequestedByPeers:Number = 0;
    public function get bytesRequestedByPeers():Number { return this._bytesRequestedByPeers; }
    private var _fragmentsRequestedByPeers:Number = 0;
    public function get fragmentsRequestedByPeers():Number { return this._fragmentsRequestedByPeers; }
    private var _bytesPushedFromPeers:Number = 0;
    public function get bytesPushedFromPeers():Number { return this._bytesPushedFromPeers; }
    private var _fragmentsPushedFromPeers:Number = 0;
    public function get fragmentsPushedFromPeers():Number { return this._fragmentsPushedFromPeers; }
    private var _bytesRequestedFromPeers:Number = 0;
    public function get bytesRequestedFromPeers():Number { return this._bytesRequestedFromPeers; }
    private var _fragmentsRequestedFromPeers:Number = 0;
    public function get fragmentsRequestedFromPeers():Number { return this._fragmentsRequestedFromPeers; }
    private var _sendControlBytesPerSecondToServer:Number = 0;
    public function get sendControlBytesPerSecondToServer():Number { return this._sendControlBytesPerSecondToServer; }
    private var _receiveDataBytesPerSecondFromServer:Number = 0;
    public function get receiveDataBytesPerSecondFromServer():Number { return this._receiveDataBytesPerSecondFromServer; }
    private var _bytesReceivedFromServer:Number = 0;
    public function get bytesReceivedFromServer():Number { return this._bytesReceivedFromServer; }
    private var _fragmentsReceivedFromServer:Number = 0;
    public function get fragmentsReceivedFromServer():Number { return this._fragmentsReceivedFromServer; }
    private var _receiveDataBytesPerSecondFromIPMulticast:Number = 0;
    public function get receiveDataBytesPerSecondFromIPMulticast():Number { return this._receiveDataBytesPerSecondFromIPMulticast; }
    private var _bytesReceivedFromIPMulticast:Number = 0;
    public function get bytesReceivedFromIPMulticast():Number { return this._bytesReceivedFromIPMulticast; }
    private var _fragmentsReceivedFromIPMulticast:Number = 0;
    public function get fragmentsReceivedFromIPMulticast():Number { return this._fragmentsReceivedFromIPMulticast; }
    public function toString():String { return "sendDataBytesPerSecond=" + this._sendDataBytesPerSecond + " receiveDataBytesPerSecond=" + this._receiveDataBytesPerSecond + " bytesReceivedFromServer=" + this._bytesReceivedFromServer; }
}
}
