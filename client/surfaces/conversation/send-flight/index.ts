export { SendFlightLayer, useSendFlight, type SendFlight } from './send-flight.tsx';
