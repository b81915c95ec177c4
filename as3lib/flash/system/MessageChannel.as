package flash.system {
import flash.events.EventDispatcher;
// A channel between workers; with one worker it carries nothing.
public final class MessageChannel extends EventDispatcher {
}
}
