"""A mail relay on loopback for the tests: SMTP on a free port, STARTTLS required when a
certificate is given. Every message is stored as <n>.json in the output folder: the envelope,
the headers and each MIME leaf with its payload decoded. Prints the port, then serves."""
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                parts.append({"type": part.get_content_type()})
                continue
            payload = part.get_payload(decode=True)
            parts.append({
                "type": part.get_content_type(),
                "charset": part.get_content_charset() or "",
                "encoding": part.get("Content-Transfer-Encoding", ""),
                "disposition": part.get_content_disposition() or "",
                "filename": part.get_filename() or "",
                "contentId": part.get("Content-ID", ""),
                "text": payload.decode("utf-8") if part.get_content_maintype() == "text" else "",
                "base64": base64.b64encode(payload).decode("ascii"),
            })
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "headers": {k: str(v) for k, v in message.items()},
            "parts": parts,
        }
        self.count += 1
        path = os.path.join(self.folder, "%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.replace(path + ".part", path)
        return "250 Message accepted for delivery"


def main():
    folder = sys.argv[1]
    cert = sys.argv[2] if len(sys.argv) > 3 else None
    key = sys.argv[3] if len(sys.argv) > 3 else None
    context = None
    if cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    handler = Store(folder)

    def factory():
        if context:
            return SMTP(handler, hostname="relay.test", require_starttls=True, tls_context=context)
        return SMTP(handler, hostname="relay.test")

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


main()
