import {
  createHash,
  createPrivateKey,
  createPublicKey,
  generateKeyPairSync,
  randomBytes,
  sign,
  type KeyObject,
} from 'node:crypto';

/** An Ed25519 signing key in the Minisign formats. */
export interface MinisignKey {
  keyId: Buffer;
  privateKey: KeyObject;
  publicKey: KeyObject;
}

/** A new key, serialised for storage as JSON text (the private key as PKCS #8 DER in base64). */
export function newMinisignKey(): string {
  const { privateKey } = generateKeyPairSync('ed25519');
  return JSON.stringify({
    key_id: randomBytes(8).toString('hex'),
    private_key: privateKey.export({ format: 'der', type: 'pkcs8' }).toString('base64'),
  });
}

export function loadMinisignKey(stored: string): MinisignKey {
  const value = JSON.parse(stored) as { key_id: string; private_key: string };
  const privateKey = createPrivateKey({ key: Buffer.from(value.private_key, 'base64'), format: 'der', type: 'pkcs8' });
  return { keyId: Buffer.from(value.key_id, 'hex'), privateKey, publicKey: createPublicKey(privateKey) };
}

function rawPublicKey(key: MinisignKey): Buffer {
  // The SPKI encoding of an Ed25519 key ends with the 32 raw key bytes.
  return key.publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
}

function keyIdText(key: MinisignKey): string {
  return Buffer.from(key.keyId).reverse().toString('hex').toUpperCase();
}

/** The public key file ("untrusted comment" line and the base64 key line). */
export function publicKeyFile(key: MinisignKey): string {
  const body = Buffer.concat([Buffer.from('Ed'), key.keyId, rawPublicKey(key)]);
  return `untrusted comment: minisign public key ${keyIdText(key)}\n${body.toString('base64')}\n`;
}

/**
 * A prehashed ("ED") signature file of `data`: the BLAKE2b-512 digest signed with the key, and a global signature
 * over the signature and the trusted comment.
 */
export function signatureFile(key: MinisignKey, data: Buffer, trustedComment: string): string {
  const digest = createHash('blake2b512').update(data).digest();
  const signature = sign(null, digest, key.privateKey);
  const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment, 'utf8')]), key.privateKey);
  const line = Buffer.concat([Buffer.from('ED'), key.keyId, signature]).toString('base64');
  return `untrusted comment: signature from devplatform secret key\n${line}\ntrusted comment: ${trustedComment}\n${global.toString('base64')}\n`;
}
